#include "demo/creatures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "demo/art_helpers.h"
#include "demo/features.h"
#include "demo/shading.h"

namespace {

int percentOf(int length, int percent) {
    return length * percent / 100;
}

Material randomSkin(Rng& rng) {
    constexpr std::array<Material, 8> skins{Material::Skin,  Material::Green, Material::Blue, Material::Teal,
                                            Material::Bone,  Material::Violet, Material::Gold, Material::Red};
    return skins[static_cast<std::size_t>(randomBetween(rng, 0, static_cast<int>(skins.size()) - 1))];
}

void drawBiped(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material skin = randomSkin(rng);
    const Material cloth = randomOtherMaterial(rng, skin);
    const Material trousers = randomChance(rng, 50) ? cloth : randomOtherMaterial(rng, cloth);
    const int headgear = randomBetween(rng, 0, 4);  // none, horns, antennae, ears, helmet

    const int topSpace = (headgear == 1 || headgear == 2) ? std::max(3, height / 8) : 1;
    const double headRy = std::max(3.0, height * randomFraction(rng, 0.13, 0.18));
    const double headRx = std::min(width * 0.3, headRy * randomFraction(rng, 1.0, 1.35));
    const double headCy = topSpace + headRy;
    const double bodyTop = headCy + headRy * 0.6;
    const double bodyBottom = height * randomFraction(rng, 0.64, 0.74);
    const double bodyRx = std::max(3.0, std::min(width * randomFraction(rng, 0.2, 0.32), (bodyBottom - bodyTop) * 0.7));

    Canvas legs = makeCanvas(width, height);
    const int legThickness = std::max(3, width / 9);
    const int legX = static_cast<int>(std::lround(cx - bodyRx * 0.5)) - legThickness / 2;
    const int legTop = static_cast<int>(bodyBottom) - 2;
    fillRect(legs, legX, legTop, legThickness, height - 2 - legTop, 1);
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
    const Ramp beltRamp = rampOf(cloth == Material::Gold ? Material::Wood : Material::Gold);
    for (int x = 0; x < width; ++x) {
        if (pixelAt(body, x, beltY) && pixelAt(body, x - 1, beltY) && pixelAt(body, x + 1, beltY)) {
            plot(canvas, x, beltY, beltRamp.outline);
        }
    }
    plot(canvas, static_cast<int>(cx), beltY, beltRamp.light);
    plot(canvas, static_cast<int>(cx) + 1, beltY, beltRamp.light);

    if (headgear == 4) {
        Canvas helmet = makeCanvas(width, height);
        fillEllipse(helmet, cx, headCy - headRy * 0.35, headRx + 1, headRy * 0.75, 1);
        fillRect(helmet, 0, static_cast<int>(headCy), width, height, 0);
        paintShaded(canvas, helmet, rampOf(Material::Steel));
    }

    FaceLayout face;
    face.centreX = cx;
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

void drawBug(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material shell = randomBodyMaterial(rng);
    const Ramp shellRamp = rampOf(shell);
    const Ramp headRamp = rampOf(randomChance(rng, 50) ? Material::Dusk : randomOtherMaterial(rng, shell));

    const double bodyCy = height * 0.6;
    const double bodyRx = width * randomFraction(rng, 0.26, 0.34);
    const double bodyRy = height * randomFraction(rng, 0.24, 0.3);
    const double headRy = height * 0.13;
    const double headCy = bodyCy - bodyRy - headRy * 0.4;
    const double headRx = std::min(bodyRx * 0.75, headRy * 1.5);

    Canvas legs = makeCanvas(width, height);
    const int pairs = randomBetween(rng, 2, 3);
    for (int pair = 0; pair < pairs; ++pair) {
        const int y0 = static_cast<int>(bodyCy - bodyRy * 0.5 + pair * bodyRy * 0.6);
        const int x0 = static_cast<int>(cx - bodyRx * 0.6);
        const int kneeX = std::max(1, static_cast<int>(cx - bodyRx - width * 0.08));
        const int kneeY = y0 - 2 + pair;
        const int footX = std::max(0, kneeX - 1 - pair);
        const int footY = std::min(height - 1, kneeY + percentOf(height, 15) + pair);
        drawThickLine(legs, x0, y0, kneeX, kneeY, 2, 1);
        drawThickLine(legs, kneeX, kneeY, footX, footY, 2, 1);
    }
    mirrorLeftHalf(legs);
    paintFlat(canvas, legs, headRamp.outline == 1 ? 8 : headRamp.outline);

    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, bodyCy, bodyRx, bodyRy, 1);
    paintShaded(canvas, body, shellRamp);
    // The split between the wing cases, and spots on them.
    const int splitTop = static_cast<int>(bodyCy - bodyRy) + 1;
    for (int y = splitTop; y < static_cast<int>(bodyCy + bodyRy); ++y) {
        if (pixelAt(body, static_cast<int>(cx), y + 1)) {
            plot(canvas, static_cast<int>(cx), y, shellRamp.outline);
            plot(canvas, static_cast<int>(cx) + 1, y, shellRamp.outline);
        }
    }
    if (randomChance(rng, 70)) {
        Canvas spots = makeCanvas(width, height);
        const int spotCount = randomBetween(rng, 1, 3);
        for (int i = 0; i < spotCount; ++i) {
            const double sx = cx - bodyRx * randomFraction(rng, 0.3, 0.6);
            const double sy = bodyCy + bodyRy * randomFraction(rng, -0.4, 0.5);
            fillEllipse(spots, sx, sy, std::max(0.6, bodyRx * 0.12), std::max(0.6, bodyRx * 0.12), 1);
        }
        mirrorLeftHalf(spots);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixelAt(spots, x, y) && pixelAt(body, x - 1, y) && pixelAt(body, x + 1, y) &&
                    pixelAt(body, x, y - 1) && pixelAt(body, x, y + 1)) {
                    plot(canvas, x, y, shellRamp.outline == 1 ? 0 : shellRamp.outline);
                }
            }
        }
    }

    Canvas head = makeCanvas(width, height);
    fillEllipse(head, cx, headCy, headRx, headRy, 1);
    paintShaded(canvas, head, headRamp);
    FaceLayout face;
    face.centreX = cx;
    face.eyeSize = headRy >= 4 ? 2 : 1;
    face.eyeY = static_cast<int>(headCy - 1);
    face.eyeSpacing = std::max(1, static_cast<int>(headRx * 0.3));
    face.mouthY = static_cast<int>(headCy + headRy * 0.6);
    face.mouthHalfWidth = 1;
    drawFace(canvas, face, randomChance(rng, 60) ? EyeStyle::Glowing : EyeStyle::Round, headRamp, rng);
    const int headTop = static_cast<int>(headCy - headRy);
    drawAntennae(canvas, static_cast<int>(cx - headRx * 0.3), headTop, std::max(1, static_cast<int>(cx - headRx - 3)),
                 std::max(1, headTop - percentOf(height, 20)), shellRamp);
}

void drawBlob(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material jelly = randomBodyMaterial(rng);
    const Ramp ramp = rampOf(jelly);
    const int top = randomChance(rng, 40) ? std::max(3, height / 6) : 1;
    // A dome, never a pillar: no taller than it is wide.
    const double ry = std::min((height - 1 - top) * randomFraction(rng, 0.7, 0.85), (width - 2) / 2.0 * 0.95);
    const double cy = height - 2 - ry * 0.55;

    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, cy, (width - 2) / 2.0, ry, 1);
    fillRect(body, 0, height - 1, width, 1, 0);
    // Drips along the bottom edge.
    const int drips = randomBetween(rng, 1, 2);
    for (int i = 0; i < drips; ++i) {
        const double dx = cx - width * randomFraction(rng, 0.1, 0.35);
        fillEllipse(body, dx, height - 3, 1.2, 1.5, 1);
    }
    mirrorLeftHalf(body);
    paintShaded(canvas, body, ramp);
    // A glint on the jelly.
    const int glintX = static_cast<int>(cx - width * 0.28);
    const int glintY = static_cast<int>(cy - ry * 0.55);
    if (pixelAt(body, glintX - 1, glintY) && pixelAt(body, glintX, glintY - 1)) {
        plot(canvas, glintX, glintY, 15);
        plot(canvas, glintX + 1, glintY, 15);
        plot(canvas, glintX, glintY + 1, 15);
    }

    FaceLayout face;
    face.centreX = cx;
    face.eyeSize = width >= 32 ? 3 : 2;
    face.eyeY = static_cast<int>(cy - ry * 0.2);
    face.eyeSpacing = std::max(2, width / 8);
    face.mouthY = face.eyeY + face.eyeSize + 2;
    face.mouthHalfWidth = std::max(1, width / 10);
    drawFace(canvas, face, randomEyeStyle(rng), ramp, rng);

    if (top > 1) {
        const int headTop = static_cast<int>(cy - ry);
        if (randomChance(rng, 50)) {
            drawAntennae(canvas, static_cast<int>(cx) - 2, headTop + 1, static_cast<int>(cx) - 4 - width / 8, 1, ramp);
        } else {
            // a small crown
            Canvas crown = makeCanvas(width, height);
            const int crownHalf = std::max(3, width / 6);
            const int crownBottom = headTop + 2;
            fillRect(crown, static_cast<int>(cx) - crownHalf + 1, crownBottom - 2, crownHalf * 2, 3, 1);
            fillTriangle(crown, static_cast<int>(cx) - crownHalf + 1, crownBottom - 2, static_cast<int>(cx) - crownHalf + 3,
                         crownBottom - 2, static_cast<int>(cx) - crownHalf + 1, 0, 1);
            fillTriangle(crown, static_cast<int>(cx) - 1, crownBottom - 2, static_cast<int>(cx) + 2, crownBottom - 2,
                         static_cast<int>(cx), 0, 1);
            mirrorLeftHalf(crown);
            paintShaded(canvas, crown, rampOf(Material::Gold));
        }
    }
}

void drawGhost(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    constexpr std::array<Material, 5> spirits{Material::Bone, Material::Cyan, Material::Violet, Material::Steel,
                                              Material::Teal};
    const Ramp ramp = rampOf(spirits[static_cast<std::size_t>(randomBetween(rng, 0, 4))]);
    const double rx = (width - 2) * randomFraction(rng, 0.36, 0.46);
    const double headCy = rx * 0.9 + 1;
    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, headCy, rx, rx * 0.9, 1);
    const int skirtTop = static_cast<int>(headCy);
    const int skirtBottom = height - 3;
    fillRect(body, static_cast<int>(std::lround(cx - rx)), skirtTop, static_cast<int>(std::lround(2 * rx)) + 1,
             skirtBottom - skirtTop, 1);
    // A wavy hem: scallops hang below, gaps cut between them.
    const int waves = std::max(2, width / 8);
    const double waveWidth = 2 * rx / waves;
    for (int i = 0; i <= waves; ++i) {
        const double x = cx - rx + i * waveWidth;
        fillEllipse(body, x, skirtBottom, waveWidth * 0.35, 2, i % 2 == 0 ? 1 : 0);
    }
    // Little arms held up.
    drawThickLine(body, static_cast<int>(cx - rx), skirtTop + 2, std::max(0, static_cast<int>(cx - rx) - 3),
                  skirtTop - 1, 2, 1);
    mirrorLeftHalf(body);
    paintShaded(canvas, body, ramp);

    // Hollow eyes and an open mouth.
    const int eyeW = std::max(2, width / 10);
    const int eyeH = std::max(2, height / 9);
    const int eyeY = static_cast<int>(headCy - eyeH / 2);
    const int eyeX = static_cast<int>(cx) - eyeW - std::max(1, width / 12) + 1;
    Canvas eyes = makeCanvas(width, height);
    fillRect(eyes, eyeX, eyeY, eyeW, eyeH, 1);
    mirrorLeftHalf(eyes);
    paintFlat(canvas, eyes, 0);
    if (randomChance(rng, 50)) {
        plot(canvas, eyeX, eyeY, 12);
        plot(canvas, width - 1 - eyeX, eyeY, 12);
    }
    const int mouthY = eyeY + eyeH + 2;
    fillRect(canvas, static_cast<int>(cx), mouthY, 2, std::max(1, height / 12), 0);
}

void drawBat(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material hide = randomChance(rng, 50) ? Material::Dusk : randomBodyMaterial(rng);
    const Ramp ramp = rampOf(hide);
    const Ramp wingRamp = rampOf(randomChance(rng, 50) ? hide : randomOtherMaterial(rng, hide));

    const double bodyRx = std::max(3.0, width * 0.12);
    const double bodyRy = height * 0.28;
    const double bodyCy = height * 0.5;

    Canvas wings = makeCanvas(width, height);
    const int wingTopY = static_cast<int>(height * randomFraction(rng, 0.1, 0.3));
    const int shoulderX = static_cast<int>(cx);
    const int wingBottom = static_cast<int>(height * 0.78);
    fillTriangle(wings, shoulderX, static_cast<int>(bodyCy - bodyRy * 0.6), 0, wingTopY, shoulderX,
                 static_cast<int>(bodyCy + bodyRy * 0.5), 1);
    fillTriangle(wings, 0, wingTopY, shoulderX, static_cast<int>(bodyCy), 1, wingBottom, 1);
    // Scalloped trailing edge between the wing's fingers.
    const int fingers = std::max(2, width / 14);
    for (int i = 0; i < fingers; ++i) {
        const double x = (i + 0.5) * (cx / fingers);
        fillEllipse(wings, x, wingBottom + 1 - i * 0.5, cx / fingers * 0.5, height * 0.14, 0);
    }
    mirrorLeftHalf(wings);
    paintShaded(canvas, wings, wingRamp);
    // Wing bones.
    Canvas bones = makeCanvas(width, height);
    for (int i = 0; i < fingers; ++i) {
        const int x = static_cast<int>((i + 0.1) * (cx / fingers));
        drawLine(bones, shoulderX - 1, static_cast<int>(bodyCy - 2), x, wingTopY + 1 + i, 1);
    }
    mirrorLeftHalf(bones);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixelAt(bones, x, y) && pixelAt(wings, x, y)) {
                plot(canvas, x, y, wingRamp.outline);
            }
        }
    }

    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, bodyCy, bodyRx, bodyRy, 1);
    // ears
    const int earX = static_cast<int>(cx - bodyRx * 0.7);
    fillTriangle(body, earX, static_cast<int>(bodyCy - bodyRy * 0.6), earX + 2, static_cast<int>(bodyCy - bodyRy * 0.8),
                 earX, std::max(0, static_cast<int>(bodyCy - bodyRy - 3)), 1);
    mirrorLeftHalf(body);
    paintShaded(canvas, body, ramp);

    FaceLayout face;
    face.centreX = cx;
    face.eyeSize = height >= 24 ? 2 : 1;
    face.eyeY = static_cast<int>(bodyCy - bodyRy * 0.4);
    face.eyeSpacing = 1;
    face.mouthY = face.eyeY + face.eyeSize + 2;
    face.mouthHalfWidth = std::max(1, static_cast<int>(bodyRx * 0.4));
    drawFace(canvas, face, EyeStyle::Glowing, ramp, rng);
    plot(canvas, static_cast<int>(cx) - 1, face.mouthY + 1, 15);
    plot(canvas, static_cast<int>(cx) + 2, face.mouthY + 1, 15);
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
    drawThickLine(legs, static_cast<int>(cx - bodyRx * 0.8), static_cast<int>(bodyCy),
                  static_cast<int>(clawCx), static_cast<int>(clawCy + clawR), 2, 1);
    mirrorLeftHalf(legs);
    paintShaded(canvas, legs, ramp);

    Canvas claws = makeCanvas(width, height);
    fillEllipse(claws, clawCx, clawCy, clawR, clawR * 1.1, 1);
    // the pincer's notch
    fillTriangle(claws, static_cast<int>(clawCx), static_cast<int>(clawCy), static_cast<int>(clawCx - clawR * 0.4),
                 static_cast<int>(clawCy - clawR - 1), static_cast<int>(clawCx + clawR * 0.5),
                 static_cast<int>(clawCy - clawR - 1), 0);
    mirrorLeftHalf(claws);
    paintShaded(canvas, claws, ramp);

    Canvas stalks = makeCanvas(width, height);
    const int stalkX = static_cast<int>(cx - bodyRx * 0.35);
    const int stalkTop = std::max(1, static_cast<int>(bodyCy - bodyRy - height * 0.18));
    drawLine(stalks, stalkX, static_cast<int>(bodyCy - bodyRy) + 1, stalkX, stalkTop + 1, ramp.outline);
    mirrorLeftHalf(stalks);
    stamp(canvas, stalks);

    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, bodyCy, bodyRx, bodyRy, 1);
    paintShaded(canvas, body, ramp);
    FaceLayout face;
    face.centreX = cx;
    face.eyeSize = 2;
    face.eyeY = stalkTop - 1;
    face.eyeSpacing = static_cast<int>(cx) - stalkX - 1;
    face.mouthY = static_cast<int>(bodyCy + bodyRy * 0.3);
    face.mouthHalfWidth = std::max(1, static_cast<int>(bodyRx * 0.3));
    drawFace(canvas, face, EyeStyle::Round, ramp, rng);
}

void drawSpider(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material hide = randomChance(rng, 40) ? Material::Dusk : randomBodyMaterial(rng);
    const Ramp ramp = rampOf(hide);
    const double bodyCy = height * 0.45;
    const double bodyRx = width * randomFraction(rng, 0.18, 0.24);
    const double bodyRy = height * randomFraction(rng, 0.22, 0.28);

    // Four legs a side, each bending up at the knee: lit along the top, dark below.
    Canvas upper = makeCanvas(width, height);
    Canvas lower = makeCanvas(width, height);
    for (int i = 0; i < 4; ++i) {
        const int x0 = static_cast<int>(cx - bodyRx * 0.5);
        const int y0 = static_cast<int>(bodyCy - bodyRy * 0.3 + i * bodyRy * 0.3);
        const int kneeX = std::max(1, static_cast<int>(cx - bodyRx - width * (0.08 + 0.04 * i)));
        const int kneeY = std::max(0, static_cast<int>(bodyCy - bodyRy * (1.1 - 0.4 * i)));
        const int footX = std::max(0, kneeX - 2 + i);
        const int footY = std::min(height - 2, static_cast<int>(kneeY + height * (0.35 + 0.05 * i)));
        drawLine(upper, x0, y0, kneeX, kneeY, 1);
        drawLine(upper, kneeX, kneeY, footX, footY, 1);
        drawLine(lower, x0, y0 + 1, kneeX, kneeY + 1, 1);
        drawLine(lower, kneeX + 1, kneeY + 1, footX + 1, footY + 1, 1);
    }
    mirrorLeftHalf(upper);
    mirrorLeftHalf(lower);
    paintFlat(canvas, lower, 8);
    paintFlat(canvas, upper, 7);

    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, bodyCy + bodyRy * 0.6, bodyRx * 1.1, bodyRy * 0.9, 1);
    fillEllipse(body, cx, bodyCy - bodyRy * 0.5, bodyRx * 0.7, bodyRy * 0.55, 1);
    paintShaded(canvas, body, ramp);
    // A mark on the back, then a row of small red eyes.
    const int markY = static_cast<int>(bodyCy + bodyRy * 0.6);
    fillRect(canvas, static_cast<int>(cx), markY - 1, 2, 3, 12);
    fillRect(canvas, static_cast<int>(cx) - 1, markY, 4, 1, 12);
    const int eyeY = static_cast<int>(bodyCy - bodyRy * 0.6);
    for (int i = 0; i < 2; ++i) {
        plot(canvas, static_cast<int>(cx) - i * 2, eyeY + i, 12);
        plot(canvas, static_cast<int>(cx) + 1 + i * 2, eyeY + i, 12);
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
    fillRect(limbs, middle - bodyHalf + 2, bodyBottom - 1, bodyHalf - 2 - legHalfGap + 1, height - bodyBottom, 1);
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
    fillRect(canvas, middle - headHalf + 3, visorY, headHalf * 2 - 4, 2, 0);
    fillRect(canvas, middle - 1, visorY, 4, 2, randomChance(rng, 50) ? 12 : 11);
    drawLine(canvas, middle, headTop - 1, middle, 1, ramp.outline);
    drawLine(canvas, middle + 1, headTop - 1, middle + 1, 1, ramp.outline);
    fillRect(canvas, middle, 0, 2, 2, 14);
}

void drawFloatingEye(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material flesh = randomBodyMaterial(rng);
    const Ramp ramp = rampOf(flesh);
    const double r = std::min(width * 0.36, height * 0.36);
    const double cy = r + 1;

    Canvas tentacles = makeCanvas(width, height);
    const int count = 3;
    for (int i = 0; i < count; ++i) {
        const int x0 = static_cast<int>(cx - r * (0.2 + 0.3 * i));
        int x = x0;
        for (int y = static_cast<int>(cy); y < height - 1; ++y) {
            x = x0 + static_cast<int>(std::lround(1.5 * std::sin((y + i * 3) * 0.5)));
            fillRect(tentacles, x, y, 2, 1, 1);
        }
    }
    mirrorLeftHalf(tentacles);
    paintShaded(canvas, tentacles, rampOf(randomOtherMaterial(rng, flesh)));

    Canvas ball = makeCanvas(width, height);
    fillEllipse(ball, cx, cy, r, r, 1);
    paintShaded(canvas, ball, ramp);
    Canvas white = makeCanvas(width, height);
    fillEllipse(white, cx, cy + r * 0.1, r * 0.62, r * 0.5, 1);
    paintShaded(canvas, white, rampOf(Material::Bone));
    Canvas iris = makeCanvas(width, height);
    fillEllipse(iris, cx, cy + r * 0.15, r * 0.3, r * 0.34, 1);
    paintShadedNoOutline(canvas, iris, rampOf(randomChance(rng, 50) ? Material::Red : Material::Green));
    fillRect(canvas, static_cast<int>(cx), static_cast<int>(cy + r * 0.15) - 1, 2, 3, 0);
    plot(canvas, static_cast<int>(cx - r * 0.15), static_cast<int>(cy), 15);
}

void drawSkull(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Ramp ramp = rampOf(randomChance(rng, 70) ? Material::Bone : Material::Gold);
    const double rx = (width - 2) / 2.0 * 0.85;
    const double ry = height * 0.36;
    const double cy = ry + 1;

    Canvas skull = makeCanvas(width, height);
    fillEllipse(skull, cx, cy, rx, ry, 1);
    const int jawTop = static_cast<int>(cy + ry * 0.5);
    const int jawHalf = static_cast<int>(rx * 0.6);
    fillRect(skull, static_cast<int>(cx) - jawHalf + 1, jawTop, jawHalf * 2, height - 2 - jawTop, 1);
    paintShaded(canvas, skull, ramp);

    Canvas holes = makeCanvas(width, height);
    const double eyeR = std::max(1.5, rx * 0.25);
    fillEllipse(holes, cx - rx * 0.42, cy + ry * 0.05, eyeR, eyeR * 1.1, 1);
    fillTriangle(holes, static_cast<int>(cx), static_cast<int>(cy + ry * 0.35), static_cast<int>(cx) - 1,
                 static_cast<int>(cy + ry * 0.55), static_cast<int>(cx), static_cast<int>(cy + ry * 0.55), 1);
    mirrorLeftHalf(holes);
    paintFlat(canvas, holes, 0);
    if (randomChance(rng, 60)) {
        plot(canvas, static_cast<int>(cx - rx * 0.42), static_cast<int>(cy + ry * 0.05), 12);
        plot(canvas, width - 1 - static_cast<int>(cx - rx * 0.42), static_cast<int>(cy + ry * 0.05), 12);
    }
    // Teeth: gaps at every other column of the jaw.
    const int teethY = height - 4;
    for (int x = static_cast<int>(cx) - jawHalf + 2; x < static_cast<int>(cx) + jawHalf; x += 2) {
        plot(canvas, x, teethY, ramp.outline);
        plot(canvas, x, teethY + 1, ramp.outline);
    }
    for (int x = static_cast<int>(cx) - jawHalf + 2; x < static_cast<int>(cx) + jawHalf; ++x) {
        plot(canvas, x, teethY - 1, ramp.outline);
    }
}

}  // namespace

void drawCreature(Canvas& canvas, CreatureKind kind, Rng& rng) {
    switch (kind) {
        case CreatureKind::Biped: drawBiped(canvas, rng); break;
        case CreatureKind::Bug: drawBug(canvas, rng); break;
        case CreatureKind::Blob: drawBlob(canvas, rng); break;
        case CreatureKind::Ghost: drawGhost(canvas, rng); break;
        case CreatureKind::Bat: drawBat(canvas, rng); break;
        case CreatureKind::Crab: drawCrab(canvas, rng); break;
        case CreatureKind::Spider: drawSpider(canvas, rng); break;
        case CreatureKind::Golem: drawGolem(canvas, rng); break;
        case CreatureKind::FloatingEye: drawFloatingEye(canvas, rng); break;
        case CreatureKind::Skull: drawSkull(canvas, rng); break;
    }
}
