#pragma once
// Little conveniences that every drawing file uses.

#include <cstddef>
#include <initializer_list>

#include "demo/canvas.h"
#include "demo/rng.h"
#include "demo/shading.h"

namespace demo {

// A fraction from lowest to highest, in thousandths.
inline double randomFraction(Rng& rng, double lowest, double highest) {
    return lowest + (highest - lowest) * randomBetween(rng, 0, 1000) / 1000.0;
}

// The vertical mirror line: shapes centred on it are symmetric on even widths.
inline double centreLine(const Canvas& canvas) { return (canvas.width - 1) / 2.0; }

inline Material randomMaterialOf(Rng& rng, std::initializer_list<Material> choices) {
    const int pick = randomBetween(rng, 0, static_cast<int>(choices.size()) - 1);
    return *(choices.begin() + pick);
}

// A pixel of `mask` whose four neighbours are also in it: safe to recolour
// without breaking the outline.
inline bool isInterior(const Canvas& mask, int x, int y) {
    return pixelAt(mask, x, y) && pixelAt(mask, x - 1, y) && pixelAt(mask, x + 1, y) && pixelAt(mask, x, y - 1) &&
           pixelAt(mask, x, y + 1);
}

// A small four-pointed glint, the usual mark of something shiny.
inline void plotGlint(Canvas& canvas, int x, int y, bool large) {
    plot(canvas, x, y, 15);
    if (large) {
        plot(canvas, x - 1, y, 15);
        plot(canvas, x + 1, y, 15);
        plot(canvas, x, y - 1, 15);
        plot(canvas, x, y + 1, 15);
    }
}

}  // namespace demo
