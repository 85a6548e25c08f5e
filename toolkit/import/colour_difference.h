#pragma once
// How far apart two colours look: CIE76 ΔE, the distance in CIELAB of sRGB
// colours under the D65 white. Only + - * / and comparisons are used, never
// the C library's pow or cbrt, so that every machine (and the page's
// WebAssembly) picks the same entries for the same file.

#include <array>

#include "formats/game/colour.h"

struct Lab {
    double lightness = 0;
    double a = 0;
    double b = 0;
};

// Linear light, each channel 0 to 1.
using LinearRgb = std::array<double, 3>;

LinearRgb linearOf(const Colour& colour);
Lab labOf(const LinearRgb& linear);
Lab labOf(const Colour& colour);

// ΔE squared: enough to compare, and exact where two colours are alike.
inline double squaredDifference(const Lab& one, const Lab& other) {
    const double dl = one.lightness - other.lightness;
    const double da = one.a - other.a;
    const double db = one.b - other.b;
    return dl * dl + da * da + db * db;
}
double deltaE(const Lab& one, const Lab& other);
