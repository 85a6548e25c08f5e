#pragma once
// A sprite being drawn: one colour index (0 to 15) per pixel, 0 the background.
// The same record holds masks (0 outside, 1 inside) that are shaded onto a canvas.

#include <cstdint>
#include <vector>

namespace demo {

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row from the top
};

Canvas makeCanvas(int width, int height);

bool isInside(const Canvas& canvas, int x, int y);
// 0 for any point off the canvas, so edge tests need no bounds checks.
int pixelAt(const Canvas& canvas, int x, int y);
void plot(Canvas& canvas, int x, int y, int colour);

void fillRect(Canvas& canvas, int left, int top, int width, int height, int colour);
// Centre and radii in pixel units; a centre of (w - 1) / 2 gives a shape
// that is exactly mirror-symmetric on an even width.
void fillEllipse(Canvas& canvas, double centreX, double centreY, double radiusX, double radiusY, int colour);
void drawLine(Canvas& canvas, int x0, int y0, int x1, int y1, int colour);
void drawThickLine(Canvas& canvas, int x0, int y0, int x1, int y1, int thickness, int colour);
// A solid triangle, for wings, spikes, roofs and blades.
void fillTriangle(Canvas& canvas, int x0, int y0, int x1, int y1, int x2, int y2, int colour);

// Copies every non-zero pixel of the left half onto the mirrored right half.
void mirrorLeftHalf(Canvas& canvas);
// Every non-zero pixel of `source` goes onto `target`, as it is.
void stamp(Canvas& target, const Canvas& source);

}  // namespace demo
