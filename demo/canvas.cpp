/*
 * Rasterises shapes into a grid of colour indices. Each write ends in plot, which drops points off
 * the canvas, so shapes may overhang its edges without clipping of their own. Drawing with colour
 * 0 erases, which lets callers cut holes, but mirrorLeftHalf and stamp skip zeros, so a hole
 * itself is not carried across.
 */
#include "demo/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace demo {

Canvas makeCanvas(int width, int height) {
    Canvas canvas{width, height, {}};
    // The product is taken as an int before the cast, so both sizes must be non-negative and their
    // product must fit an int.
    canvas.pixels.assign(static_cast<std::size_t>(width * height), 0);
    return canvas;
}

bool isInside(const Canvas& canvas, int x, int y) { return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height; }

int pixelAt(const Canvas& canvas, int x, int y) {
    return isInside(canvas, x, y) ? canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)] : 0;
}

void plot(Canvas& canvas, int x, int y, int colour) {
    if (isInside(canvas, x, y)) {
        // Only the low four bits are kept, so 16 would wrap to 0, the background.
        canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)] = static_cast<std::uint8_t>(colour & 15);
    }
}

void fillRect(Canvas& canvas, int left, int top, int width, int height, int colour) {
    // The right and bottom ends are exclusive: left 2 with width 3 covers columns 2 to 4. A size
    // of zero or less draws nothing.
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            plot(canvas, x, y, colour);
        }
    }
}

void fillEllipse(Canvas& canvas, double centreX, double centreY, double radiusX, double radiusY, int colour) {
    // Without this return, a zero radius could still paint its centre, because half a pixel is
    // added below.
    if (radiusX <= 0 || radiusY <= 0) {
        return;
    }
    const int top = static_cast<int>(std::floor(centreY - radiusY));
    const int bottom = static_cast<int>(std::ceil(centreY + radiusY));
    const int left = static_cast<int>(std::floor(centreX - radiusX));
    const int right = static_cast<int>(std::ceil(centreX + radiusX));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            // The extra half pixel takes in the outermost columns. With centre 7.5 and radius 7,
            // column 0 gives -7.5 / 7.5 = -1, just inside, so a 16-wide canvas can be filled edge
            // to edge.
            const double dx = (x - centreX) / (radiusX + 0.5);
            const double dy = (y - centreY) / (radiusY + 0.5);
            if (dx * dx + dy * dy <= 1.0) {
                plot(canvas, x, y, colour);
            }
        }
    }
}

void drawLine(Canvas& canvas, int x0, int y0, int x1, int y1, int colour) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    // Bresenham's method, both ends included. From (0,0) to (3,1) the error starts at 3 - 1 = 2
    // and the pixels are (0,0), (1,0), (2,1), (3,1).
    int error = dx + dy;
    for (;;) {
        plot(canvas, x0, y0, colour);
        if (x0 == x1 && y0 == y1) {
            break;
        }
        // Doubled once before either test, so both judge the same error and one pass can step
        // diagonally.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

void drawThickLine(Canvas& canvas, int x0, int y0, int x1, int y1, int thickness, int colour) {
    // An even thickness leans right and down: 2 gives offsets 0 and 1, while 3 gives -1 to 1.
    const int before = (thickness - 1) / 2;
    for (int oy = -before; oy < thickness - before; ++oy) {
        for (int ox = -before; ox < thickness - before; ++ox) {
            drawLine(canvas, x0 + ox, y0 + oy, x1 + ox, y1 + oy, colour);
        }
    }
}

void fillTriangle(Canvas& canvas, int x0, int y0, int x1, int y1, int x2, int y2, int colour) {
    const int left = std::min({x0, x1, x2});
    const int right = std::max({x0, x1, x2});
    const int top = std::min({y0, y1, y2});
    const int bottom = std::max({y0, y1, y2});
    const auto side = [](int ax, int ay, int bx, int by, int px, int py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int a = side(x0, y0, x1, y1, x, y);
            const int b = side(x1, y1, x2, y2, x, y);
            const int c = side(x2, y2, x0, y0, x, y);
            // Accepting all signs alike, either way round, lets callers list the corners in any
            // order.
            if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) {
                plot(canvas, x, y, colour);
            }
        }
    }
    // Slivers can miss pixel centres, so the edges are drawn too and keep thin spikes unbroken up
    // to their tips.
    drawLine(canvas, x0, y0, x1, y1, colour);
    drawLine(canvas, x1, y1, x2, y2, colour);
    drawLine(canvas, x2, y2, x0, y0, colour);
}

void mirrorLeftHalf(Canvas& canvas) {
    for (int y = 0; y < canvas.height; ++y) {
        // An odd width leaves its middle column alone. Right-half pixels stay where the left
        // partner is 0.
        for (int x = 0; x < canvas.width / 2; ++x) {
            const int colour = pixelAt(canvas, x, y);
            if (colour != 0) {
                plot(canvas, canvas.width - 1 - x, y, colour);
            }
        }
    }
}

void stamp(Canvas& target, const Canvas& source) {
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const int colour = pixelAt(source, x, y);
            if (colour != 0) {
                plot(target, x, y, colour);
            }
        }
    }
}

}  // namespace demo
