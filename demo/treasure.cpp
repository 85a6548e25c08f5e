/*
 * Draws single treasure items, scaled to whatever canvas they are given. A drawer builds the
 * silhouette as a mask of ones, erasing holes with zeros, has it shaded from a material's ramp,
 * and then adds jewels, bands or a bright spot. Parts that need an outline of their own get a
 * separate mask and are shaded later, so they lie over the part before. Random draws are taken
 * from the caller's generator in a fixed order, on which the picture for a seed depends.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "demo/art_helpers.h"
#include "demo/item_parts.h"
#include "demo/portable_math.h"

namespace demo {

namespace {

Material randomGemMaterial(Rng& rng) {
    return randomMaterialOf(rng, {Material::Red, Material::Green, Material::Blue, Material::Cyan, Material::Magenta,
                                  Material::Violet, Material::Gold});
}

// Facets: the upper band lit, the left half in the base colour, the right in shadow.
void paintFacets(Canvas& canvas, const Canvas& mask, const Ramp& ramp, int tableBottom) {
    // Shading comes first for the sake of the outline; the loop then repaints interior pixels
    // alone, so the rim stays and the usual highlight gives way to the facets.
    paintShaded(canvas, mask, ramp);
    const int middle = (canvas.width - 1) / 2;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (!isInterior(mask, x, y)) {
                continue;
            }
            int colour = x <= middle ? ramp.base : ramp.shadow;
            if (y <= tableBottom) {
                colour = x <= middle ? ramp.light : ramp.base;
            }
            // A ramp whose shadow equals its outline has no shadow tone, so the lower right facet
            // becomes a chessboard of outline and base.
            if (ramp.shadow == ramp.outline && colour == ramp.shadow && ((x + y) & 1)) {
                colour = ramp.base;
            }
            plot(canvas, x, y, colour);
        }
    }
}

}  // namespace

void drawGem(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Ramp ramp = rampOf(randomGemMaterial(rng));
    const int cut = randomBetween(rng, 0, 2);
    // The stone is fitted to a centred square. On a 16 by 20 canvas side is 16, left 0 and top 2,
    // and the lit table ends at row 7.
    const int side = std::min(width, height);
    const int left = (width - side) / 2;
    const int top = (height - side) / 2;
    Canvas mask = makeCanvas(width, height);
    int tableBottom = top + side / 3;
    if (cut == 0) {
        // A brilliant: a flat crown over a pointed pavilion.
        const int crownBottom = top + std::max(1, side * 3 / 8);
        const int inset = std::max(1, side / 4);
        for (int y = top; y <= crownBottom; ++y) {
            // The crown widens evenly down to the girdle. With side 16 and top 2, spread falls
            // from 4 at row 2 to 0 at row 8, so the rows grow from 8 to 16 pixels.
            const int spread = inset - (inset * (y - top)) / std::max(1, crownBottom - top);
            fillRect(mask, left + spread, y, side - 2 * spread, 1, 1);
        }
        // Two triangles with tips one column apart give the pavilion a point two pixels wide.
        fillTriangle(mask, left, crownBottom, left + side - 1, crownBottom, static_cast<int>(cx), top + side - 1, 1);
        fillTriangle(mask, left, crownBottom, left + side - 1, crownBottom, static_cast<int>(cx) + 1, top + side - 1,
                     1);
        // Ends the light one row above the girdle, so the widest row already has the lower facets'
        // colours.
        tableBottom = crownBottom - 1;
    } else if (cut == 1) {
        fillEllipse(mask, cx, (height - 1) / 2.0, (side - 1) / 2.0, (side - 1) / 2.0 * 0.9, 1);
    } else {
        // An emerald cut: an octagon.
        const int corner = std::max(1, side / 4);
        for (int y = 0; y < side; ++y) {
            // The distance to the nearer end cuts top and bottom corners alike: with side 16, rows
            // 0 and 15 are inset by 4, rows 3 and 12 by 1, and rows 4 to 11 not at all.
            const int fromEdge = std::min(y, side - 1 - y);
            const int spread = std::max(0, corner - fromEdge);
            fillRect(mask, left + spread, top + y, side - 2 * spread, 1, 1);
        }
    }
    paintFacets(canvas, mask, ramp, tableBottom);
    plotGlint(canvas, static_cast<int>(cx - side * 0.2), top + std::max(1, side / 4), side >= 12);
}

void drawCoin(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    // The chance is drawn only if the canvas is wide enough, so the draws that follow depend on
    // the size as well as the seed.
    const bool stack = width >= 16 && width > height * 3 / 2 && randomChance(rng, 60);
    const Ramp ramp = rampOf(randomChance(rng, 75) ? Material::Gold : Material::Steel);
    const double r = std::max(1.5, std::min((width - 1) / 2.0, (height - 1) / 2.0));
    const int coins = stack ? 2 : 1;
    for (int i = 0; i < coins; ++i) {
        // Two coins sit against the left and right edges: at 32 by 16 the radius is 7.5 and the
        // centres are 7.5 and 23.5. On narrower canvases they overlap, with the second on top.
        const double cx = stack ? r + i * (width - 1 - 2 * r) : centreLine(canvas);
        const double cy = (height - 1) / 2.0;
        Canvas coin = makeCanvas(width, height);
        fillEllipse(coin, cx, cy, r * (stack ? 1.0 : 0.85), r, 1);
        paintShaded(canvas, coin, ramp);
        // Smaller coins have no room for detail. The limit also keeps the divisors below positive,
        // as a single coin of radius 4 still leaves 1.9 across.
        if (r >= 4) {
            // The raised rim and a mark stamped in the middle.
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const double dx = (x - cx) / (r * (stack ? 1.0 : 0.85) - 1.5);
                    const double dy = (y - cy) / (r - 1.5);
                    const double d = dx * dx + dy * dy;
                    // d is a squared distance, so the groove lies between about 0.74 and 0.92 of
                    // the reduced radii.
                    if (d > 0.55 && d < 0.85 && isInterior(coin, x, y)) {
                        plot(canvas, x, y, ramp.outline);
                    }
                }
            }
            fillRect(canvas, static_cast<int>(cx), static_cast<int>(cy - r * 0.35), 1, static_cast<int>(r * 0.7) + 1,
                     ramp.outline);
        }
        plotGlint(canvas, static_cast<int>(cx - r * 0.4), static_cast<int>(cy - r * 0.4), r >= 6);
    }
}

void drawRing(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const double r = std::max(2.5, std::min((width - 2) / 2.0, (height - 2) / 2.0 * 0.8));
    // Sets the band low to leave room for the stone. At 16 by 16, r is 5.6 and cy 9.4.
    const double cy = height - 1 - r;
    Canvas band = makeCanvas(width, height);
    fillEllipse(band, cx, cy, r, r * 0.9, 1);
    // The hole sits half a pixel low, which makes the band thicker under the stone: about 3 pixels
    // at the top and 2 at the bottom for r = 5.6.
    fillEllipse(band, cx, cy + 0.5, std::max(0.6, r - 2.5), std::max(0.6, r * 0.9 - 2.5), 0);
    paintShaded(canvas, band, rampOf(randomChance(rng, 70) ? Material::Gold : Material::Steel));
    Canvas stone = makeCanvas(width, height);
    const double gemR = std::max(1.2, r * 0.45);
    // The stone is centred near the top of the band, but at least its own radius down, so it does
    // not stick out above the canvas.
    fillEllipse(stone, cx, std::max(gemR, cy - r), gemR, gemR, 1);
    paintShaded(canvas, stone, rampOf(randomGemMaterial(rng)));
    plot(canvas, static_cast<int>(cx - gemR * 0.3), static_cast<int>(std::max(gemR, cy - r) - gemR * 0.3), 15);
}

void drawCrown(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    // At height 16 the band fills rows 9 to 14 and leaves the last row free.
    const int bandTop = height * 6 / 10;
    const int points = randomChance(rng, 50) ? 3 : 5;
    Canvas crown = makeCanvas(width, height);
    fillRect(crown, 1, bandTop, width - 2, height - bandTop - 1, 1);
    const double spacing = (width - 3) / double(points - 1);
    for (int i = 0; i < points; ++i) {
        const int tipX = static_cast<int>(std::lround(1 + i * spacing));
        const int halfBase = std::max(2, static_cast<int>(spacing / 2));
        // Tall and short points alternate. Both counts are odd, so the outer points are tall; the
        // middle one is short with three points and tall with five.
        const int tipY = (i % 2 == 0) ? 1 : height / 4;
        fillTriangle(crown, tipX - halfBase, bandTop, tipX + halfBase, bandTop, tipX, tipY, 1);
        fillEllipse(crown, tipX, tipY, 1, 1, 1);
    }
    // Rounding can put the middle point off the axis, as at width 18, where 8.5 becomes column 9.
    // Mirroring before the shading evens out the outline too.
    mirrorLeftHalf(crown);
    paintShaded(canvas, crown, rampOf(Material::Gold));
    // Jewels set in the band.
    const int jewelY = bandTop + (height - bandTop) / 2 - 1;
    const std::array<int, 3> jewels{12, 9, 10};
    for (int i = 0; i < 3; ++i) {
        // Jewels are a quarter of the width apart with the second at the centre line, and go on
        // after the shading so that it cannot recolour them.
        const int x = static_cast<int>(cx) - width / 4 + i * (width / 4);
        fillRect(canvas, x, jewelY, 2, 2, jewels[static_cast<std::size_t>(i)]);
        plot(canvas, x, jewelY, 15);
    }
}

void drawChest(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const int lidBottom = static_cast<int>(height * 0.42);
    const Material wood = randomMaterialOf(rng, {Material::Wood, Material::Wood, Material::Red, Material::Blue});
    const Material metal = randomChance(rng, 60) ? Material::Gold : Material::Steel;

    Canvas box = makeCanvas(width, height);
    fillRect(box, 1, lidBottom, width - 2, height - lidBottom - 1, 1);
    paintShaded(canvas, box, rampOf(wood));
    Canvas lid = makeCanvas(width, height);
    // The lid is the upper half of an ellipse centred on the seam, its top at row 1; the lower
    // half is erased next. Shading it apart from the box gives the seam an outline.
    fillEllipse(lid, cx, lidBottom, (width - 2) / 2.0, lidBottom - 1, 1);
    fillRect(lid, 0, lidBottom + 1, width, height, 0);
    paintShaded(canvas, lid, rampOf(wood));
    // Planks, then the metal bands and the lock over them.
    const Ramp woodRamp = rampOf(wood);
    for (int y = lidBottom + 3; y < height - 2; y += 3) {
        for (int x = 2; x < width - 2; ++x) {
            plot(canvas, x, y, woodRamp.outline);
        }
    }
    Canvas bands = makeCanvas(width, height);
    // Both bands are three wide and equally far from the sides: columns 3 to 5 and 18 to 20 at
    // width 24.
    for (const int x : {3, width - 6}) {
        fillRect(bands, x, 1, 3, height - 2, 1);
    }
    // Trims the bands to the chest's silhouette, so that they follow the curve of the lid. This
    // must come before they are shaded, or their outline would be cut away.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!pixelAt(box, x, y) && !pixelAt(lid, x, y)) {
                plot(bands, x, y, 0);
            }
        }
    }
    paintShaded(canvas, bands, rampOf(metal));
    Canvas lock = makeCanvas(width, height);
    // The lock spans two rows either side of the seam, and its keyhole is then set to 0 on the
    // seam row and the one below.
    fillRect(lock, width / 2 - 2, lidBottom - 2, 4, 5, 1);
    paintShaded(canvas, lock, rampOf(metal));
    plot(canvas, width / 2 - 1, lidBottom, 0);
    plot(canvas, width / 2, lidBottom, 0);
    plot(canvas, width / 2 - 1, lidBottom + 1, 0);
}

void drawStar(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    // The star sits half a pixel low because its top point reaches a full radius up, while the two
    // lower points reach only about 0.81 of it down.
    const double cy = (height - 1) / 2.0 + 0.5;
    const double outer = std::min(width, height) / 2.0 - 0.5;
    const double inner = outer * randomFraction(rng, 0.4, 0.5);
    Canvas star = makeCanvas(width, height);
    constexpr double pi = 3.14159265358979;
    for (int i = 0; i < 5; ++i) {
        // Rows grow downwards, so an angle of -pi / 2 points up. Each arm is a triangle from its
        // tip to the inner corners 36 degrees to either side.
        const double a = -pi / 2 + i * 2 * pi / 5;
        const double b1 = a - pi / 5;
        const double b2 = a + pi / 5;
        const int tipX = static_cast<int>(std::lround(cx + outer * portableCos(a)));
        const int tipY = static_cast<int>(std::lround(cy + outer * portableSin(a)));
        fillTriangle(star, tipX, tipY, static_cast<int>(std::lround(cx + inner * portableCos(b1))),
                     static_cast<int>(std::lround(cy + inner * portableSin(b1))),
                     static_cast<int>(std::lround(cx + inner * portableCos(b2))),
                     static_cast<int>(std::lround(cy + inner * portableSin(b2))), 1);
    }
    // The arms leave a five-sided hole in the middle, which this disc fills.
    fillEllipse(star, cx, cy, inner, inner, 1);
    mirrorLeftHalf(star);
    paintShaded(canvas, star, rampOf(randomChance(rng, 70) ? Material::Gold : Material::Cyan));
    plotGlint(canvas, static_cast<int>(cx - inner * 0.5), static_cast<int>(cy - inner * 0.3), false);
}

void drawHeart(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const double size = std::min(width, height);
    const double lobeR = size * 0.26;
    const double lobeCy = (height - size) / 2.0 + lobeR + 0.5;
    Canvas heart = makeCanvas(width, height);
    // Only the left lobe and left flank are drawn; mirroring supplies the rest. The lobe's centre
    // is 0.9 radii from the axis, so it just crosses it and leaves no cleft down the middle.
    fillEllipse(heart, cx - lobeR * 0.9, lobeCy, lobeR, lobeR, 1);
    // The outer corner lies at 1.9 lobe radii, the lobe's own leftmost reach, so the flank carries
    // on from its curve.
    fillTriangle(heart, static_cast<int>(cx - lobeR * 1.9), static_cast<int>(lobeCy + lobeR * 0.3),
                 static_cast<int>(cx), static_cast<int>(lobeCy), static_cast<int>(cx),
                 static_cast<int>((height + size) / 2.0 - 1), 1);
    mirrorLeftHalf(heart);
    paintShaded(canvas, heart, rampOf(randomChance(rng, 75) ? Material::Red : Material::Magenta));
    plotGlint(canvas, static_cast<int>(cx - lobeR * 1.1), static_cast<int>(lobeCy - lobeR * 0.3), size >= 14);
}

void drawOrb(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    // The disc fits the shorter side, with a radius of at least 1 so that a tiny canvas still
    // shows something.
    const double r = std::max(1.0, std::min((width - 1) / 2.0, (height - 1) / 2.0));
    Canvas orb = makeCanvas(width, height);
    fillEllipse(orb, cx, (height - 1) / 2.0, r, r, 1);
    paintShaded(canvas, orb, rampOf(randomGemMaterial(rng)));
    plot(canvas, static_cast<int>(cx - r * 0.4), static_cast<int>((height - 1) / 2.0 - r * 0.4), 15);
}

}  // namespace demo
