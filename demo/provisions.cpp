/*
 * Draws a potion, a shield, a scroll and an apple, sized from the canvas they are given. Shapes
 * are built as masks on scratch canvases, and a shading call then colours the target through each
 * mask, so later layers cover earlier ones. Materials and details come from the Rng passed in.
 * Each draw moves it on, so adding, dropping or reordering one changes what follows from the same
 * seed.
 */
#include <algorithm>
#include <cmath>

#include "demo/art_helpers.h"
#include "demo/item_parts.h"

namespace demo {

// The glass mask serves three ends: its edge becomes the rim, its interior bounds the liquid, and
// it keeps the streak of light within the bottle. The cork goes on last, over the lip.
void drawPotion(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material liquid = randomMaterialOf(rng, {Material::Red, Material::Blue, Material::Green, Material::Magenta,
                                                   Material::Cyan, Material::Gold, Material::Violet});
    const bool flask = randomChance(rng, 35);
    const double bodyRx = (width - 2) / 2.0;
    const double bodyRy = std::min(bodyRx * 1.05, height * 0.36);
    const double bodyCy = height - 1.5 - bodyRy;
    const int neckHalf = std::max(1, width / 6);
    // At least 3, as the cork starts three rows above the neck. On a 16 x 24 canvas bodyRy is 7.35
    // and bodyCy 15.15, so the sum gives 2 and is raised to 3.
    const int neckTop = std::max(3, static_cast<int>(bodyCy - bodyRy - height * 0.22));

    Canvas glass = makeCanvas(width, height);
    if (flask) {
        const int shoulder = static_cast<int>(bodyCy - bodyRy);
        fillTriangle(glass, width / 2 - neckHalf, shoulder, 1, height - 2, width / 2 - 1, height - 2, 1);
        fillRect(glass, width / 2 - neckHalf, shoulder, neckHalf, height - 1 - shoulder, 1);
        fillTriangle(glass, width / 2 - neckHalf, shoulder, width / 2 - 1, shoulder, width / 2 - 1, height - 2, 1);
        fillRect(glass, 1, height - 4, width / 2, 3, 1);
        mirrorLeftHalf(glass);
    } else {
        fillEllipse(glass, cx, bodyCy, bodyRx, bodyRy, 1);
    }
    fillRect(glass, width / 2 - neckHalf, neckTop, neckHalf * 2, static_cast<int>(bodyCy - bodyRy) - neckTop + 2, 1);
    fillRect(glass, width / 2 - neckHalf - 1, neckTop, neckHalf * 2 + 2, 2, 1);
    // The glass: a dark rim, clear inside.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixelAt(glass, x, y) && !isInterior(glass, x, y)) {
                plot(canvas, x, y, 8);
            }
        }
    }
    Canvas fill = makeCanvas(width, height);
    // Always above the body's centre: between rows 11 and 14 on a 16 x 24 canvas.
    const int surfaceY = static_cast<int>(bodyCy - bodyRy * randomFraction(rng, 0.1, 0.5));
    for (int y = surfaceY; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (isInterior(glass, x, y)) {
                plot(fill, x, y, 1);
            }
        }
    }
    const Ramp liquidRamp = rampOf(liquid);
    paintShadedNoOutline(canvas, fill, liquidRamp);
    for (int x = 0; x < width; ++x) {
        if (pixelAt(fill, x, surfaceY)) {
            plot(canvas, x, surfaceY, liquidRamp.light);
        }
    }
    // Bubbles in the liquid and a streak of light on the glass.
    for (int i = 0; i < 2; ++i) {
        // Column and row are drawn in separate statements to fix their order, which C++ would not
        // do for two arguments of one call. A bubble that misses the liquid's interior is dropped,
        // not retried.
        const int bx = static_cast<int>(cx) + randomBetween(rng, -width / 5, width / 5);
        const int by = randomBetween(rng, surfaceY + 2, height - 3);
        if (isInterior(fill, bx, by)) {
            plot(canvas, bx, by, 15);
        }
    }
    const int streakX = static_cast<int>(cx - bodyRx * 0.55);
    for (int y = static_cast<int>(bodyCy - bodyRy * 0.5); y < static_cast<int>(bodyCy + bodyRy * 0.2); ++y) {
        if (isInterior(glass, streakX, y)) {
            plot(canvas, streakX, y, 15);
        }
    }
    Canvas cork = makeCanvas(width, height);
    fillRect(cork, width / 2 - neckHalf + 1, neckTop - 3, std::max(2, neckHalf * 2 - 2), 4, 1);
    paintShaded(canvas, cork, rampOf(Material::Wood));
}

void drawShield(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material rim = randomChance(rng, 50) ? Material::Gold : Material::Steel;
    const Material field = randomMaterialOf(
        rng, {Material::Red, Material::Blue, Material::Green, Material::Violet, Material::Wood, Material::Teal});
    const Material charge = rim == Material::Gold ? Material::Gold : Material::Bone;
    const int shoulderY = height * 45 / 100;
    Canvas shield = makeCanvas(width, height);
    for (int y = 0; y < height; ++y) {
        double half = (width - 2) / 2.0;
        if (y > shoulderY) {
            // The half-width follows sqrt(1 - t^3), which falls slowly at first and then fast to a
            // point. At height 20 the shoulder is row 9, so row 14 has t = 0.5 and keeps about 94%
            // of the width, while the last row has t = 1 and half 0. As y > shoulderY here, the
            // divisor is at least 1.
            const double t = double(y - shoulderY) / (height - 1 - shoulderY);
            half *= std::sqrt(std::max(0.0, 1.0 - t * t * t));
        }
        for (int x = 0; x < width; ++x) {
            if (std::abs(x - cx) <= half) {
                plot(shield, x, y, 1);
            }
        }
    }
    paintShaded(canvas, shield, rampOf(rim));
    Canvas inner = makeCanvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Keeps a pixel only if the shield reaches two pixels from it in all four directions,
            // which leaves a two-pixel band of rim around the field.
            bool deep = true;
            for (int d = 1; d <= 2 && deep; ++d) {
                deep = pixelAt(shield, x - d, y) && pixelAt(shield, x + d, y) && pixelAt(shield, x, y - d) &&
                       pixelAt(shield, x, y + d);
            }
            if (deep) {
                plot(inner, x, y, 1);
            }
        }
    }
    paintShadedNoOutline(canvas, inner, rampOf(field));
    // The charge: a cross, a chevron or a boss.
    const int emblem = randomBetween(rng, 0, 2);
    Canvas mark = makeCanvas(width, height);
    const int arm = std::max(1, width / 10);
    if (emblem == 0) {
        fillRect(mark, width / 2 - arm, 0, arm * 2, height, 1);
        fillRect(mark, 0, height * 3 / 10, width, arm * 2, 1);
    } else if (emblem == 1) {
        // Stacks sloping lines, each a row below the last: at width 20, arm is 2 and the stroke is
        // 5 rows thick.
        for (int t = 0; t < arm * 2 + 1; ++t) {
            drawLine(mark, 0, height * 7 / 10 + t - arm, width / 2 - 1, height * 3 / 10 + t - arm, 1);
        }
        mirrorLeftHalf(mark);
    } else {
        fillEllipse(mark, cx, height * 0.4, width * 0.16, width * 0.16, 1);
    }
    // The emblem is cut to the field before shading, because the shading finds light and shadow
    // from the mask's own edges and would otherwise place them on the part cut away.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!pixelAt(inner, x, y)) {
                plot(mark, x, y, 0);
            }
        }
    }
    paintShadedNoOutline(canvas, mark, rampOf(charge));
}

void drawScroll(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const Material paper = randomChance(rng, 60) ? Material::Bone : Material::Gold;
    // At 32 x 16 rollR is 4: the sheet spans columns 4 to 27, the rolls 0 to 7 and 24 to 31. The
    // rolls are painted last to cover the sheet's ends and any writing beneath them.
    const int rollR = std::max(2, std::min(height / 2 - 1, width / 8));

    Canvas sheet = makeCanvas(width, height);
    fillRect(sheet, rollR, 1, width - 2 * rollR, height - 2, 1);
    paintShaded(canvas, sheet, rampOf(paper));
    // Lines of writing in words of random length.
    for (int y = 4; y < height - 3; y += 3) {
        int x = rollR + 3;
        while (x < width - rollR - 4) {
            const int word = randomBetween(rng, 2, 6);
            // The second test cuts a word off at the right margin.
            for (int i = 0; i < word && x < width - rollR - 4; ++i, ++x) {
                plot(canvas, x, y, 8);
            }
            x += 2;
        }
    }
    Canvas rolls = makeCanvas(width, height);
    fillRect(rolls, 0, 0, rollR * 2, height, 1);
    fillRect(rolls, width - rollR * 2, 0, rollR * 2, height, 1);
    paintShaded(canvas, rolls, rampOf(paper == Material::Bone ? Material::Wood : Material::Ember));
}

void drawApple(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const double r = std::min((width - 2) / 2.0, (height - 3) / 2.0);
    const double cy = height - 1.5 - r;
    const Material skin = randomMaterialOf(rng, {Material::Red, Material::Red, Material::Green, Material::Gold});
    Canvas fruit = makeCanvas(width, height);
    // One lobe left of centre, once mirrored, gives the apple its two shoulders. The dimple is
    // erased before shading so that the outline follows it.
    fillEllipse(fruit, cx - r * 0.35, cy, r * 0.7, r, 1);
    mirrorLeftHalf(fruit);
    fillEllipse(fruit, cx, cy - r, std::max(0.6, r * 0.2), std::max(0.6, r * 0.2), 0);
    paintShaded(canvas, fruit, rampOf(skin));
    plotGlint(canvas, static_cast<int>(cx - r * 0.5), static_cast<int>(cy - r * 0.35), r >= 6);
    const int stemTop = std::max(0, static_cast<int>(cy - r) - 2);
    drawLine(canvas, width / 2, static_cast<int>(cy - r) + 1, width / 2 + 1, stemTop, 6);
    Canvas leaf = makeCanvas(width, height);
    fillEllipse(leaf, width / 2 + 2 + r * 0.2, stemTop + 1, std::max(1.0, r * 0.35), std::max(0.8, r * 0.18), 1);
    // A green apple gets a teal leaf, so that the two stay apart.
    paintShaded(canvas, leaf, rampOf(skin == Material::Green ? Material::Teal : Material::Green));
}

}  // namespace demo
