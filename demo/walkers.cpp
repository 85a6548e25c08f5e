/*
 * Draws three kinds of random creature with legs, scaled to the canvas they are given. A body part
 * is built as a mask of ones on a scratch canvas, often just its left side, then mirrored and
 * painted onto the target through a colour ramp. Later paint covers earlier paint, so parts go
 * down from back to front and overlap where they join. The generator is passed by reference
 * through all of it, so adding or reordering a random draw changes what follows for the same seed.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "demo/art_helpers.h"
#include "demo/creature_parts.h"
#include "demo/features.h"

namespace demo {

namespace {

Material randomSkin(Rng& rng) {
    constexpr std::array<Material, 8> skins{Material::Skin, Material::Green,  Material::Blue, Material::Teal,
                                            Material::Bone, Material::Violet, Material::Gold, Material::Red};
    // Both ends of the range can come up, so the eight entries need an index from 0 to 7.
    return skins[static_cast<std::size_t>(randomBetween(rng, 0, static_cast<int>(skins.size()) - 1))];
}

}  // namespace

void drawBiped(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material skin = randomSkin(rng);
    const Material cloth = randomOtherMaterial(rng, skin);
    const Material trousers = randomChance(rng, 50) ? cloth : randomOtherMaterial(rng, cloth);
    const int headgear = randomBetween(rng, 0, 4);  // none, horns, antennae, ears, helmet

    // Horns and antennae need free rows above the head: a height of 32 leaves 4, and 16 falls back
    // to the minimum of 3.
    const int topSpace = (headgear == 1 || headgear == 2) ? std::max(3, height / 8) : 1;
    const double headRy = std::max(3.0, height * randomFraction(rng, 0.13, 0.18));
    const double headRx = std::min(width * 0.3, headRy * randomFraction(rng, 1.0, 1.35));
    const double headCy = topSpace + headRy;
    // The body starts inside the head, which is painted later and hides the join. For height 32,
    // no headgear and headRy 5, headCy is 6, the body starts at 9 and the head ends at 11.
    const double bodyTop = headCy + headRy * 0.6;
    const double bodyBottom = height * randomFraction(rng, 0.64, 0.74);
    const double bodyRx = std::max(3.0, std::min(width * randomFraction(rng, 0.2, 0.32), (bodyBottom - bodyTop) * 0.7));

    Canvas legs = makeCanvas(width, height);
    const int legThickness = std::max(3, width / 9);
    const int legX = static_cast<int>(std::lround(cx - bodyRx * 0.5)) - legThickness / 2;
    const int legTop = static_cast<int>(bodyBottom) - 2;
    fillRect(legs, legX, legTop, legThickness, height - 2 - legTop, 1);
    // The foot reaches two columns further left than the leg, so after mirroring both feet point
    // outwards.
    fillRect(legs, legX - 2, height - 3, legThickness + 2, 3, 1);
    mirrorLeftHalf(legs);

    Canvas arms = makeCanvas(width, height);
    const int armThickness = std::max(2, width / 11);
    const int shoulderX = static_cast<int>(std::lround(cx - bodyRx)) + 2;
    const int shoulderY = static_cast<int>(bodyTop) + 2;
    const int handX = std::max(2, static_cast<int>(std::lround(cx - bodyRx - width * randomFraction(rng, 0.06, 0.16))));
    const int handY = static_cast<int>(bodyBottom) - randomBetween(rng, 0, 4);
    drawThickLine(arms, shoulderX, shoulderY, handX, handY, armThickness, 1);
    fillEllipse(arms, handX, handY, armThickness * 0.8, armThickness * 0.8, 1);
    mirrorLeftHalf(arms);

    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, (bodyTop + bodyBottom) / 2, bodyRx, (bodyBottom - bodyTop) / 2, 1);

    Canvas head = makeCanvas(width, height);
    fillEllipse(head, cx, headCy, headRx, headRy, 1);
    if (headgear == 3) {
        // pointed ears
        const int earBase = static_cast<int>(std::lround(cx - headRx)) + 1;
        fillTriangle(head, earBase, static_cast<int>(headCy) - 1, earBase + 2, static_cast<int>(headCy) + 1,
                     std::max(0, earBase - 3), static_cast<int>(headCy - headRy * 0.8), 1);
        mirrorLeftHalf(head);
    }

    paintShaded(canvas, legs, rampOf(trousers));
    paintShaded(canvas, body, rampOf(cloth));
    paintShaded(canvas, arms, rampOf(randomChance(rng, 50) ? skin : cloth));
    paintShaded(canvas, head, rampOf(skin));

    // A belt across the waist, inside the body's outline.
    const int beltY = static_cast<int>(bodyTop + (bodyBottom - bodyTop) * 0.62);
    // A gold belt would not stand out on gold cloth.
    const Ramp beltRamp = rampOf(cloth == Material::Gold ? Material::Wood : Material::Gold);
    for (int x = 0; x < width; ++x) {
        // Both neighbours must be set too, so the belt stops one pixel short of the body's edge.
        // The test reads the body mask and not the canvas, so the belt also crosses arm pixels
        // lying over the body.
        if (pixelAt(body, x, beltY) && pixelAt(body, x - 1, beltY) && pixelAt(body, x + 1, beltY)) {
            plot(canvas, x, beltY, beltRamp.outline);
        }
    }
    plot(canvas, static_cast<int>(cx), beltY, beltRamp.light);
    plot(canvas, static_cast<int>(cx) + 1, beltY, beltRamp.light);

    if (headgear == 4) {
        Canvas helmet = makeCanvas(width, height);
        fillEllipse(helmet, cx, headCy - headRy * 0.35, headRx + 1, headRy * 0.75, 1);
        // Clears the helmet from the middle of the head down, which leaves the face open. The
        // rectangle overruns the bottom edge and relies on clipping.
        fillRect(helmet, 0, static_cast<int>(headCy), width, height, 0);
        paintShaded(canvas, helmet, rampOf(Material::Steel));
    }

    FaceLayout face;
    face.centreX = cx;
    // A headRy of 5 gives size 2. eyeY is the eyes' top row, so half the size is taken off to
    // centre them: headCy 6 gives row 5.
    face.eyeSize = headRy >= 6 ? 3 : (headRy >= 4 ? 2 : 1);
    face.eyeY = static_cast<int>(std::lround(headCy - face.eyeSize / 2.0));
    face.eyeSpacing = std::max(1, static_cast<int>(headRx * 0.25));
    face.mouthY = static_cast<int>(std::lround(headCy + headRy * 0.55));
    face.mouthHalfWidth = std::max(1, static_cast<int>(headRx * 0.35));
    drawFace(canvas, face, randomEyeStyle(rng), rampOf(skin), rng);

    const int headTopY = static_cast<int>(headCy - headRy);
    const int innerX = static_cast<int>(std::lround(cx - headRx * 0.5));
    if (headgear == 1) {
        drawHorns(canvas, innerX - 1, headTopY + 2, std::max(0, innerX - 3), 0, 3, rampOf(Material::Bone));
    } else if (headgear == 2) {
        drawAntennae(canvas, innerX + 1, headTopY + 1, std::max(1, innerX - 2), 1, rampOf(skin));
    }
}

void drawGolem(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material metal = randomChance(rng, 50) ? Material::Steel : randomBodyMaterial(rng);
    const Ramp ramp = rampOf(metal);
    const Ramp jointRamp = rampOf(randomOtherMaterial(rng, metal));
    const int middle = static_cast<int>(cx);

    const int headHalf = std::max(3, width / 6);
    const int headTop = std::max(3, height / 8);
    const int headBottom = headTop + std::max(5, height / 5);
    const int bodyHalf = std::max(4, width * 3 / 10);
    const int bodyBottom = height * 7 / 10;

    Canvas limbs = makeCanvas(width, height);
    const int legHalfGap = std::max(1, width / 16);
    // The leg's last column is middle - legHalfGap. On a 32 by 32 canvas bodyHalf is 9 and the gap
    // 2, so it spans middle - 7 to middle - 2 and rows 21 to 30.
    fillRect(limbs, middle - bodyHalf + 2, bodyBottom - 1, bodyHalf - 2 - legHalfGap + 1, height - bodyBottom, 1);
    // The arm's last column is the body's first, which the body then paints over, and it hangs one
    // row below the body.
    fillRect(limbs, 1, headBottom + 2, middle - bodyHalf + 1, bodyBottom - headBottom - 1, 1);
    mirrorLeftHalf(limbs);
    paintShaded(canvas, limbs, jointRamp);

    Canvas body = makeCanvas(width, height);
    fillRect(body, middle - bodyHalf + 1, headBottom, bodyHalf * 2, bodyBottom - headBottom, 1);
    paintShaded(canvas, body, ramp);
    // A glowing core in the chest.
    const int coreY = (headBottom + bodyBottom) / 2 - 1;
    fillRect(canvas, middle - 1, coreY, 4, 3, 12);
    fillRect(canvas, middle, coreY + 1, 2, 1, 14);
    // Rivets at the corners.
    for (const int dx : {-bodyHalf + 3, bodyHalf - 2}) {
        plot(canvas, middle + dx, headBottom + 2, ramp.light);
        plot(canvas, middle + dx, bodyBottom - 3, ramp.light);
    }

    Canvas head = makeCanvas(width, height);
    fillRect(head, middle - headHalf + 1, headTop, headHalf * 2, headBottom - headTop + 1, 1);
    paintShaded(canvas, head, ramp);
    // A visor slit with an eye glow that moves across it.
    const int visorY = headTop + (headBottom - headTop) / 2 - 1;
    // The slit is inset two columns from each side of the head: with headHalf 5 the head covers
    // middle - 4 to middle + 5 and the slit middle - 2 to middle + 3.
    fillRect(canvas, middle - headHalf + 3, visorY, headHalf * 2 - 4, 2, 0);
    fillRect(canvas, middle - 1, visorY, 4, 2, randomChance(rng, 50) ? 12 : 11);
    drawLine(canvas, middle, headTop - 1, middle, 1, ramp.outline);
    drawLine(canvas, middle + 1, headTop - 1, middle + 1, 1, ramp.outline);
    fillRect(canvas, middle, 0, 2, 2, 14);
}

void drawCrab(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material shell = randomChance(rng, 50) ? Material::Red : randomBodyMaterial(rng);
    const Ramp ramp = rampOf(shell);

    const double bodyCy = height * 0.6;
    const double bodyRx = width * randomFraction(rng, 0.26, 0.32);
    const double bodyRy = height * randomFraction(rng, 0.2, 0.26);

    Canvas legs = makeCanvas(width, height);
    for (int pair = 0; pair < 3; ++pair) {
        // The legs fan out: from pair 0 to pair 2 the hips move from 0.3 to 0.7 of the body's
        // radius, and the feet reach further left and lower, to rows 29, 30 and 31 for a height of
        // 32.
        const int x0 = static_cast<int>(cx - bodyRx * (0.3 + 0.2 * pair));
        const int y0 = static_cast<int>(bodyCy + bodyRy * 0.5);
        const int x1 = std::max(0, static_cast<int>(cx - bodyRx - 2 - pair * width * 0.04));
        const int y1 = height - 1 - (2 - pair);
        drawThickLine(legs, x0, y0, x1, y1, 2, 1);
    }
    // Arms up to the claws.
    const double clawCx = std::max(3.0, cx - bodyRx - width * 0.06);
    const double clawCy = height * 0.3;
    const double clawR = std::max(2.5, std::min(width * 0.11, height * 0.18));
    drawThickLine(legs, static_cast<int>(cx - bodyRx * 0.8), static_cast<int>(bodyCy), static_cast<int>(clawCx),
                  static_cast<int>(clawCy + clawR), 2, 1);
    mirrorLeftHalf(legs);
    paintShaded(canvas, legs, ramp);

    Canvas claws = makeCanvas(width, height);
    fillEllipse(claws, clawCx, clawCy, clawR, clawR * 1.1, 1);
    // the pincer's notch
    fillTriangle(claws, static_cast<int>(clawCx), static_cast<int>(clawCy), static_cast<int>(clawCx - clawR * 0.4),
                 static_cast<int>(clawCy - clawR - 1), static_cast<int>(clawCx + clawR * 0.5),
                 static_cast<int>(clawCy - clawR - 1), 0);
    // The notch is cut with zeros before this mirroring, so both claws get it.
    mirrorLeftHalf(claws);
    paintShaded(canvas, claws, ramp);

    Canvas stalks = makeCanvas(width, height);
    const int stalkX = static_cast<int>(cx - bodyRx * 0.35);
    // The floor of 1 keeps eyeY, one row higher, from going negative.
    const int stalkTop = std::max(1, static_cast<int>(bodyCy - bodyRy - height * 0.18));
    // This mask holds the final colour instead of 1, since stamp takes no ramp. The line starts
    // one row inside the body, which is painted afterwards and covers its foot.
    drawLine(stalks, stalkX, static_cast<int>(bodyCy - bodyRy) + 1, stalkX, stalkTop + 1, ramp.outline);
    mirrorLeftHalf(stalks);
    stamp(canvas, stalks);

    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, bodyCy, bodyRx, bodyRy, 1);
    paintShaded(canvas, body, ramp);
    FaceLayout face;
    face.centreX = cx;
    face.eyeSize = 2;
    // Eyes of size 2 cover stalkTop - 1 and stalkTop, directly above the stalk's last row at
    // stalkTop + 1.
    face.eyeY = stalkTop - 1;
    // Derived from the stalk's column, so the eyes stay on the stalks when the body's width
    // varies.
    face.eyeSpacing = static_cast<int>(cx) - stalkX - 1;
    face.mouthY = static_cast<int>(bodyCy + bodyRy * 0.3);
    face.mouthHalfWidth = std::max(1, static_cast<int>(bodyRx * 0.3));
    drawFace(canvas, face, EyeStyle::Round, ramp, rng);
}

}  // namespace demo
