/*
 * Builds each creature from masks the size of the canvas: shapes are set to 1, cut away with 0,
 * mirrored where only the left was drawn, then painted on. Layers go back to front, so wings and
 * tentacles come before the body that hides their roots, and eyes and glints come last.
 * Proportions follow the canvas size, with minimums that keep small sprites readable. Random
 * numbers are taken in code order, so adding or moving a draw shifts the choices after it.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "demo/art_helpers.h"
#include "demo/creature_parts.h"
#include "demo/features.h"
#include "demo/portable_math.h"

namespace demo {

void drawBlob(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material jelly = randomBodyMaterial(rng);
    const Ramp ramp = rampOf(jelly);
    // Headgear needs rows above the dome, so its chance is rolled first. The minimum of 3 lets top
    // > 1 serve later as the sign that room was kept.
    const int top = randomChance(rng, 40) ? std::max(3, height / 6) : 1;
    // A dome, never a pillar: no taller than it is wide.
    const double ry = std::min((height - 1 - top) * randomFraction(rng, 0.7, 0.85), (width - 2) / 2.0 * 0.95);
    // The centre sits low, so the canvas edge cuts off the ellipse's underside. At 32 by 32, ry is
    // 14.25 and cy about 22.2: the dome starts near row 8 and would end near row 36.
    const double cy = height - 2 - ry * 0.55;

    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, cy, (width - 2) / 2.0, ry, 1);
    fillRect(body, 0, height - 1, width, 1, 0);
    // Drips along the bottom edge.
    const int drips = randomBetween(rng, 1, 2);
    for (int i = 0; i < drips; ++i) {
        // Drips are placed left of the centre only; the mirroring below gives each its partner.
        const double dx = cx - width * randomFraction(rng, 0.1, 0.35);
        fillEllipse(body, dx, height - 3, 1.2, 1.5, 1);
    }
    mirrorLeftHalf(body);
    paintShaded(canvas, body, ramp);
    // A glint on the jelly.
    const int glintX = static_cast<int>(cx - width * 0.28);
    const int glintY = static_cast<int>(cy - ry * 0.55);
    // The glint is left out unless the pixels to its left and above it belong to the body, which
    // keeps it off the dome's upper left edge.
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
        // The top row of the dome, from which feelers or crown rise.
        const int headTop = static_cast<int>(cy - ry);
        if (randomChance(rng, 50)) {
            drawAntennae(canvas, static_cast<int>(cx) - 2, headTop + 1, static_cast<int>(cx) - 4 - width / 8, 1, ramp);
        } else {
            // a small crown
            Canvas crown = makeCanvas(width, height);
            // At width 32 this is 5, so the band covers columns 11 to 20, evenly about the centre
            // 15.5. Its three rows start at headTop and so overlap the dome.
            const int crownHalf = std::max(3, width / 6);
            const int crownBottom = headTop + 2;
            fillRect(crown, static_cast<int>(cx) - crownHalf + 1, crownBottom - 2, crownHalf * 2, 3, 1);
            fillTriangle(crown, static_cast<int>(cx) - crownHalf + 1, crownBottom - 2,
                         static_cast<int>(cx) - crownHalf + 3, crownBottom - 2, static_cast<int>(cx) - crownHalf + 1, 0,
                         1);
            // The middle spike's tip is at column 15 for width 32, and mirroring widens it to 15
            // and 16.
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
    // The upper bound 4 is the last index of spirits and must change with the list.
    const Ramp ramp = rampOf(spirits[static_cast<std::size_t>(randomBetween(rng, 0, 4))]);
    const double rx = (width - 2) * randomFraction(rng, 0.36, 0.46);
    // One more than the vertical radius, so the head starts at row 1.
    const double headCy = rx * 0.9 + 1;
    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, headCy, rx, rx * 0.9, 1);
    const int skirtTop = static_cast<int>(headCy);
    // Leaves room for the scallops, whose radius of 2 reaches the last row.
    const int skirtBottom = height - 3;
    fillRect(body, static_cast<int>(std::lround(cx - rx)), skirtTop, static_cast<int>(std::lround(2 * rx)) + 1,
             skirtBottom - skirtTop, 1);
    // A wavy hem: scallops hang below, gaps cut between them.
    const int waves = std::max(2, width / 8);
    // There is one ellipse more than there are waves, as both ends get one. At width 32 there are
    // 4 waves and 5 centres: 0, 2 and 4 add cloth, 1 and 3 cut it away.
    const double waveWidth = 2 * rx / waves;
    for (int i = 0; i <= waves; ++i) {
        const double x = cx - rx + i * waveWidth;
        fillEllipse(body, x, skirtBottom, waveWidth * 0.35, 2, i % 2 == 0 ? 1 : 0);
    }
    // Little arms held up.
    drawThickLine(body, static_cast<int>(cx - rx), skirtTop + 2, std::max(0, static_cast<int>(cx - rx) - 3),
                  skirtTop - 1, 2, 1);
    // Also makes the right arm, since only the left one was drawn.
    mirrorLeftHalf(body);
    paintShaded(canvas, body, ramp);

    // Hollow eyes and an open mouth.
    const int eyeW = std::max(2, width / 10);
    const int eyeH = std::max(2, height / 9);
    const int eyeY = static_cast<int>(headCy - eyeH / 2);
    // Leaves equal gaps either side of the centre. At width 32, eyeW is 3 and the gap 2, so the
    // eye covers columns 11 to 13 and its mirror image 18 to 20.
    const int eyeX = static_cast<int>(cx) - eyeW - std::max(1, width / 12) + 1;
    Canvas eyes = makeCanvas(width, height);
    fillRect(eyes, eyeX, eyeY, eyeW, eyeH, 1);
    mirrorLeftHalf(eyes);
    // The sockets are marked with 1 and then painted as 0, because zeros in a mask would be
    // skipped by mirrorLeftHalf.
    paintFlat(canvas, eyes, 0);
    if (randomChance(rng, 50)) {
        plot(canvas, eyeX, eyeY, 12);
        plot(canvas, width - 1 - eyeX, eyeY, 12);
    }
    const int mouthY = eyeY + eyeH + 2;
    // Two columns wide from the truncated centre: 15 and 16 at width 32, which is symmetric
    // without mirroring.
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
    // Two triangles make the left wing: this one joins the shoulder to the outer tip, the next
    // hangs the membrane below from the tip to wingBottom.
    fillTriangle(wings, shoulderX, static_cast<int>(bodyCy - bodyRy * 0.6), 0, wingTopY, shoulderX,
                 static_cast<int>(bodyCy + bodyRy * 0.5), 1);
    fillTriangle(wings, 0, wingTopY, shoulderX, static_cast<int>(bodyCy), 1, wingBottom, 1);
    // Scalloped trailing edge between the wing's fingers.
    const int fingers = std::max(2, width / 14);
    for (int i = 0; i < fingers; ++i) {
        const double x = (i + 0.5) * (cx / fingers);
        // Bites are cut with 0 before mirroring; the right wing then inherits the notched shape.
        // At width 32 there are two, centred at about 3.9 and 11.6.
        fillEllipse(wings, x, wingBottom + 1 - i * 0.5, cx / fingers * 0.5, height * 0.14, 0);
    }
    mirrorLeftHalf(wings);
    paintShaded(canvas, wings, wingRamp);
    // Wing bones.
    Canvas bones = makeCanvas(width, height);
    for (int i = 0; i < fingers; ++i) {
        // The bones fan out from the shoulder to points along the upper wing, columns 0 and 8 at
        // width 32.
        const int x = static_cast<int>((i + 0.1) * (cx / fingers));
        drawLine(bones, shoulderX - 1, static_cast<int>(bodyCy - 2), x, wingTopY + 1 + i, 1);
    }
    mirrorLeftHalf(bones);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bones show only where the wing mask remains, so none crosses a bitten-out gap.
            if (pixelAt(bones, x, y) && pixelAt(wings, x, y)) {
                plot(canvas, x, y, wingRamp.outline);
            }
        }
    }

    Canvas body = makeCanvas(width, height);
    fillEllipse(body, cx, bodyCy, bodyRx, bodyRy, 1);
    // ears
    const int earX = static_cast<int>(cx - bodyRx * 0.7);
    // The left ear, its tip 3 rows above the body but held at row 0 on low canvases; mirroring
    // adds the right one.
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
    // The eye style is fixed here, but drawFace still rolls for the mouth.
    drawFace(canvas, face, EyeStyle::Glowing, ramp, rng);
    // These fangs appear whatever mouth was rolled. At width 32 they are at columns 14 and 17, a
    // mirrored pair.
    plot(canvas, static_cast<int>(cx) - 1, face.mouthY + 1, 15);
    plot(canvas, static_cast<int>(cx) + 2, face.mouthY + 1, 15);
}

void drawFloatingEye(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material flesh = randomBodyMaterial(rng);
    const Ramp ramp = rampOf(flesh);
    // The smaller side decides, so the ball stays round and leaves rows below it for the
    // tentacles.
    const double r = std::min(width * 0.36, height * 0.36);
    const double cy = r + 1;

    Canvas tentacles = makeCanvas(width, height);
    const int count = 3;
    for (int i = 0; i < count; ++i) {
        // Roots lie 0.2, 0.5 and 0.8 of the radius left of the centre; mirroring turns three
        // tentacles into six.
        const int x0 = static_cast<int>(cx - r * (0.2 + 0.3 * i));
        int x = x0;
        // Starts at the ball's centre row, so the ball painted later covers the upper ends and no
        // gap shows.
        for (int y = static_cast<int>(cy); y < height - 1; ++y) {
            // Adding i * 3 to the row shifts each wave, so neighbouring tentacles do not sway in
            // step.
            x = x0 + static_cast<int>(std::lround(1.5 * portableSin((y + i * 3) * 0.5)));
            fillRect(tentacles, x, y, 2, 1, 1);
        }
    }
    mirrorLeftHalf(tentacles);
    paintShaded(canvas, tentacles, rampOf(randomOtherMaterial(rng, flesh)));

    Canvas ball = makeCanvas(width, height);
    fillEllipse(ball, cx, cy, r, r, 1);
    paintShaded(canvas, ball, ramp);
    Canvas white = makeCanvas(width, height);
    // The white and the iris sit a little below the ball's centre, by 0.1 and 0.15 of the radius,
    // and each smaller layer must follow the larger one.
    fillEllipse(white, cx, cy + r * 0.1, r * 0.62, r * 0.5, 1);
    paintShaded(canvas, white, rampOf(Material::Bone));
    Canvas iris = makeCanvas(width, height);
    fillEllipse(iris, cx, cy + r * 0.15, r * 0.3, r * 0.34, 1);
    paintShadedNoOutline(canvas, iris, rampOf(randomChance(rng, 50) ? Material::Red : Material::Green));
    fillRect(canvas, static_cast<int>(cx), static_cast<int>(cy + r * 0.15) - 1, 2, 3, 0);
    // Drawn last so that the iris cannot cover it, and on the left only.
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
    // The jaw begins inside the lower half of the cranium, so the two shapes merge into one mask
    // and are shaded together.
    const int jawTop = static_cast<int>(cy + ry * 0.5);
    const int jawHalf = static_cast<int>(rx * 0.6);
    // At width 32, jawHalf is 7 and the jaw covers columns 9 to 22. Its last row is height - 3.
    fillRect(skull, static_cast<int>(cx) - jawHalf + 1, jawTop, jawHalf * 2, height - 2 - jawTop, 1);
    paintShaded(canvas, skull, ramp);

    Canvas holes = makeCanvas(width, height);
    const double eyeR = std::max(1.5, rx * 0.25);
    fillEllipse(holes, cx - rx * 0.42, cy + ry * 0.05, eyeR, eyeR * 1.1, 1);
    // Half of the nose: mirroring gives a hole two columns wide at the top and four at the bottom.
    fillTriangle(holes, static_cast<int>(cx), static_cast<int>(cy + ry * 0.35), static_cast<int>(cx) - 1,
                 static_cast<int>(cy + ry * 0.55), static_cast<int>(cx), static_cast<int>(cy + ry * 0.55), 1);
    mirrorLeftHalf(holes);
    paintFlat(canvas, holes, 0);
    if (randomChance(rng, 60)) {
        plot(canvas, static_cast<int>(cx - rx * 0.42), static_cast<int>(cy + ry * 0.05), 12);
        // Mirrors the truncated left column instead of truncating cx + rx * 0.42. At width 32 the
        // left is 10 and this gives 21, where truncation would give 20 and spoil the symmetry.
        plot(canvas, width - 1 - static_cast<int>(cx - rx * 0.42), static_cast<int>(cy + ry * 0.05), 12);
    }
    // Teeth: gaps at every other column of the jaw.
    const int teethY = height - 4;
    // The marks start one column inside the jaw: 10, 12 and so on to 20 at width 32. They fill the
    // jaw's last two rows.
    for (int x = static_cast<int>(cx) - jawHalf + 2; x < static_cast<int>(cx) + jawHalf; x += 2) {
        plot(canvas, x, teethY, ramp.outline);
        plot(canvas, x, teethY + 1, ramp.outline);
    }
    // A solid line above the teeth closes them off from the face.
    for (int x = static_cast<int>(cx) - jawHalf + 2; x < static_cast<int>(cx) + jawHalf; ++x) {
        plot(canvas, x, teethY - 1, ramp.outline);
    }
}

}  // namespace demo
