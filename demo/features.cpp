/*
 * Adds faces, feelers and horns to a creature. Eyes and mouths are plotted straight onto the
 * canvas in pairs mirrored about the face's centre, so they must come after the head is painted.
 * Feelers and horns are drawn on the left of a scratch canvas, mirrored there and then
 * transferred.
 */
#include "demo/features.h"

#include <cmath>

namespace demo {

namespace {

constexpr int white = 15;
constexpr int black = 0;

// Paired columns add up to twice the centre: with centre 7.5 the sum is 15, so column 5 pairs with
// 10.
int mirroredX(const FaceLayout& face, int x) { return static_cast<int>(std::lround(2 * face.centreX)) - x; }

void plotPair(Canvas& canvas, const FaceLayout& face, int x, int y, int colour) {
    plot(canvas, x, y, colour);
    plot(canvas, mirroredX(face, x), y, colour);
}

void drawEye(Canvas& canvas, const FaceLayout& face, int left, EyeStyle style) {
    const int size = face.eyeSize;
    const int top = face.eyeY;
    if (style == EyeStyle::Glowing) {
        for (int dy = 0; dy < size; ++dy) {
            for (int dx = 0; dx < size; ++dx) {
                // The white pixel is the left eye's top left corner, so mirroring puts both
                // highlights on the outer side.
                plotPair(canvas, face, left + dx, top + dy, (dx + dy == 0) ? white : 14);
            }
        }
        return;
    }
    if (style == EyeStyle::Sleepy) {
        for (int dx = 0; dx < size; ++dx) {
            plotPair(canvas, face, left + dx, top + size / 2, black);
        }
        return;
    }
    for (int dy = 0; dy < size; ++dy) {
        for (int dx = 0; dx < size; ++dx) {
            plotPair(canvas, face, left + dx, top + dy, white);
        }
    }
    // The pupil sits low and towards the middle, so the creature looks at the viewer.
    const int pupil = size >= 3 ? 2 : 1;
    // A one-pixel eye ends up wholly black, as its pupil covers the white.
    for (int dy = size - pupil; dy < size; ++dy) {
        for (int dx = size - pupil; dx < size; ++dx) {
            plotPair(canvas, face, left + dx, top + dy, black);
        }
    }
}

}  // namespace

EyeStyle randomEyeStyle(Rng& rng) {
    // Of the ten rolls, six give Round, two Glowing, and one each Single and Sleepy.
    const int roll = randomBetween(rng, 0, 9);
    if (roll < 6) return EyeStyle::Round;
    if (roll < 8) return EyeStyle::Glowing;
    if (roll < 9) return EyeStyle::Single;
    return EyeStyle::Sleepy;
}

void drawFace(Canvas& canvas, const FaceLayout& face, EyeStyle style, const Ramp& head, Rng& rng) {
    const int middle = static_cast<int>(std::floor(face.centreX));
    if (style == EyeStyle::Single) {
        // One big eye on the centre line; even-sized so it stays symmetric.
        const int size = (face.eyeSize + 2) & ~1;
        // With middle 7 and eyeSize 2 or 3, size is 4 and the eye covers columns 6 to 9, its pupil
        // 7 and 8.
        const int left = middle + 1 - size / 2;
        fillRect(canvas, left, face.eyeY - 1, size, size, white);
        fillRect(canvas, middle, face.eyeY - 1 + size / 2, 2, size / 2, black);
    } else {
        // Middle 7, spacing 2 and size 2 give left 4: columns 4 and 5, mirrored to 10 and 11.
        drawEye(canvas, face, middle - face.eyeSpacing - face.eyeSize + 1, style);
    }
    const int mouthStyle = randomBetween(rng, 0, 3);
    for (int dx = 0; dx < face.mouthHalfWidth; ++dx) {
        plotPair(canvas, face, middle - dx, face.mouthY, head.outline);
    }
    // At half-width 1 the two fangs would touch, so the mouth stays a plain line, as for rolls 0
    // and 3.
    if (mouthStyle == 1 && face.mouthHalfWidth >= 2) {
        // fangs
        plotPair(canvas, face, middle - face.mouthHalfWidth + 1, face.mouthY + 1, white);
    } else if (mouthStyle == 2) {
        // a smile: corners turned up
        plotPair(canvas, face, middle - face.mouthHalfWidth, face.mouthY - 1, head.outline);
    }
}

void drawAntennae(Canvas& canvas, int baseX, int baseY, int tipX, int tipY, const Ramp& ramp) {
    Canvas feelers = makeCanvas(canvas.width, canvas.height);
    drawLine(feelers, baseX, baseY, tipX, tipY, ramp.outline);
    fillRect(feelers, tipX - 1, tipY - 1, 2, 2, ramp.light);
    // Drawn after the tip's 2 by 2 block, which would otherwise cover it.
    plot(feelers, tipX - 1, tipY - 1, 15);
    mirrorLeftHalf(feelers);
    // The feelers already hold final colours and are stamped; the horns below are a mask of ones
    // that still needs shading.
    stamp(canvas, feelers);
}

void drawHorns(Canvas& canvas, int baseX, int baseY, int tipX, int tipY, int baseWidth, const Ramp& ramp) {
    Canvas horn = makeCanvas(canvas.width, canvas.height);
    fillTriangle(horn, baseX, baseY, baseX + baseWidth, baseY, tipX, tipY, 1);
    mirrorLeftHalf(horn);
    paintShaded(canvas, horn, ramp);
}

}  // namespace demo
