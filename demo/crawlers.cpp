/*
 * Draws the two many-legged creatures in layers from back to front: legs first, then the body,
 * then the markings and face on top. Each layer is usually built as a mask of its own and then
 * painted, so that its pixels can be tested or mirrored before they reach the canvas. Legs and
 * shell spots are worked out for the left side only and mirrored while still masks. Sizes are
 * fractions of the canvas, with limits that keep small canvases usable.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "demo/art_helpers.h"
#include "demo/creature_parts.h"
#include "demo/features.h"

namespace demo {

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
    // The head's lower end reaches 0.6 of headRy below the top of the body, so the two overlap and
    // no gap opens between them whatever bodyRy was picked.
    const double headCy = bodyCy - bodyRy - headRy * 0.4;
    const double headRx = std::min(bodyRx * 0.75, headRy * 1.5);

    Canvas legs = makeCanvas(width, height);
    const int pairs = randomBetween(rng, 2, 3);
    for (int pair = 0; pair < pairs; ++pair) {
        const int y0 = static_cast<int>(bodyCy - bodyRy * 0.5 + pair * bodyRy * 0.6);
        // Legs begin inside the body ellipse, and the body is painted later over their upper ends.
        const int x0 = static_cast<int>(cx - bodyRx * 0.6);
        const int kneeX = std::max(1, static_cast<int>(cx - bodyRx - width * 0.08));
        const int kneeY = y0 - 2 + pair;
        // The limits on knee and foot keep a wide bug's legs on the canvas. Each further pair
        // reaches one column further out from its knee.
        const int footX = std::max(0, kneeX - 1 - pair);
        const int footY = std::min(height - 1, kneeY + height * 15 / 100 + pair);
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
    // On an even width such as 16, cx is 7.5, so the split takes columns 7 and 8 and stays
    // symmetric. Looking one row ahead in the mask stops it before the body's last row, and
    // splitTop starts it below the top edge.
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
            // The least radius of 0.6 ensures that a spot covers at least one pixel wherever its
            // centre falls between pixels.
            fillEllipse(spots, sx, sy, std::max(0.6, bodyRx * 0.12), std::max(0.6, bodyRx * 0.12), 1);
        }
        mirrorLeftHalf(spots);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // A spot pixel counts only if its four neighbours belong to the body, which keeps
                // spots from breaking into the shell's edge.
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
    // headRy is 0.13 of the height, so the larger eyes begin at 31 rows (4.03).
    face.eyeSize = headRy >= 4 ? 2 : 1;
    face.eyeY = static_cast<int>(headCy - 1);
    face.eyeSpacing = std::max(1, static_cast<int>(headRx * 0.3));
    face.mouthY = static_cast<int>(headCy + headRy * 0.6);
    face.mouthHalfWidth = 1;
    drawFace(canvas, face, randomChance(rng, 60) ? EyeStyle::Glowing : EyeStyle::Round, headRamp, rng);
    const int headTop = static_cast<int>(headCy - headRy);
    // The limits of 1 matter on small canvases: with 20 rows headTop is 2 or 3, and taking off 4
    // would end above the canvas.
    drawAntennae(canvas, static_cast<int>(cx - headRx * 0.3), headTop, std::max(1, static_cast<int>(cx - headRx - 3)),
                 std::max(1, headTop - height * 20 / 100), shellRamp);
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
    // A copy of the legs shifted by a pixel, kept apart from the upper mask because the two are
    // painted in different colours.
    Canvas lower = makeCanvas(width, height);
    for (int i = 0; i < 4; ++i) {
        const int x0 = static_cast<int>(cx - bodyRx * 0.5);
        const int y0 = static_cast<int>(bodyCy - bodyRy * 0.3 + i * bodyRy * 0.3);
        const int kneeX = std::max(1, static_cast<int>(cx - bodyRx - width * (0.08 + 0.04 * i)));
        // The factors run 1.1, 0.7, 0.3 and -0.1, so the first knee rises above the body's centre
        // by more than bodyRy and the last sits just below the centre. The feet shift from two
        // columns outside the knee to one inside it.
        const int kneeY = std::max(0, static_cast<int>(bodyCy - bodyRy * (1.1 - 0.4 * i)));
        const int footX = std::max(0, kneeX - 2 + i);
        // Stops at height - 2, not height - 1, because the lower line is drawn one row further
        // down and would otherwise lose its foot.
        const int footY = std::min(height - 2, static_cast<int>(kneeY + height * (0.35 + 0.05 * i)));
        drawLine(upper, x0, y0, kneeX, kneeY, 1);
        drawLine(upper, kneeX, kneeY, footX, footY, 1);
        drawLine(lower, x0, y0 + 1, kneeX, kneeY + 1, 1);
        drawLine(lower, kneeX + 1, kneeY + 1, footX + 1, footY + 1, 1);
    }
    mirrorLeftHalf(upper);
    mirrorLeftHalf(lower);
    // The order matters: painted second, the upper lines win where legs cross or the two masks
    // overlap.
    paintFlat(canvas, lower, 8);
    paintFlat(canvas, upper, 7);

    Canvas body = makeCanvas(width, height);
    // Both ellipses go into one mask before shading, so the overlapping parts are shaded as a
    // single shape.
    fillEllipse(body, cx, bodyCy + bodyRy * 0.6, bodyRx * 1.1, bodyRy * 0.9, 1);
    fillEllipse(body, cx, bodyCy - bodyRy * 0.5, bodyRx * 0.7, bodyRy * 0.55, 1);
    paintShaded(canvas, body, ramp);
    // A mark on the back, then a row of small red eyes.
    const int markY = static_cast<int>(bodyCy + bodyRy * 0.6);
    // The two rectangles cross: on a width of 16 they cover columns 7 and 8 over three rows, and
    // columns 6 to 9 in the middle one.
    fillRect(canvas, static_cast<int>(cx), markY - 1, 2, 3, 12);
    fillRect(canvas, static_cast<int>(cx) - 1, markY, 4, 1, 12);
    const int eyeY = static_cast<int>(bodyCy - bodyRy * 0.6);
    for (int i = 0; i < 2; ++i) {
        // On a width of 16 the eyes fall on columns 7 and 8, then on 5 and 10 one row lower.
        plot(canvas, static_cast<int>(cx) - i * 2, eyeY + i, 12);
        plot(canvas, static_cast<int>(cx) + 1 + i * 2, eyeY + i, 12);
    }
}

}  // namespace demo
