#pragma once
// Small parts that creatures share: eyes, mouths, antennae, horns.

#include "demo/canvas.h"
#include "demo/rng.h"
#include "demo/shading.h"

namespace demo {

enum class EyeStyle { Round, Glowing, Sleepy, Single };

struct FaceLayout {
    double centreX = 0;
    int eyeY = 0;
    int eyeSpacing = 2;  // from the centre line to each eye
    int eyeSize = 2;     // 1 to 3 pixels
    int mouthY = 0;
    int mouthHalfWidth = 1;
};

// Eyes and mouth, mirror-symmetric about centreX; colours from the head's ramp.
void drawFace(Canvas& canvas, const FaceLayout& face, EyeStyle style, const Ramp& head, Rng& rng);
EyeStyle randomEyeStyle(Rng& rng);

// Two feelers from (x, y) on the left going up and out, with bright tips, mirrored.
void drawAntennae(Canvas& canvas, int baseX, int baseY, int tipX, int tipY, const Ramp& ramp);
// Two horns as shaded triangles, mirrored.
void drawHorns(Canvas& canvas, int baseX, int baseY, int tipX, int tipY, int baseWidth, const Ramp& ramp);

}  // namespace demo
