#include "toolkit/import/colour_difference.h"

#include <cmath>
#include <cstddef>

namespace {

// Newton's method from above a root: each step only comes down, so a fixed
// number of steps from 1 gives the same bits everywhere.
constexpr double nthRootOfUnitInterval(double value, int n, int steps) {
    double root = 1.0;
    for (int i = 0; i < steps; ++i) {
        double power = 1.0;
        for (int k = 0; k < n - 1; ++k) {
            power *= root;
        }
        root = ((n - 1) * root + value / power) / n;
    }
    return root;
}

// The sRGB curve undone: v / 12.92 near black, else ((v + 0.055) / 1.055)^2.4,
// with x^2.4 as x^2 times the square of x's fifth root.
constexpr double linearComponent(int value) {
    const double v = value / 255.0;
    if (v <= 0.04045) {
        return v / 12.92;
    }
    const double x = (v + 0.055) / 1.055;
    const double fifth = nthRootOfUnitInterval(x, 5, 40);
    return x * x * fifth * fifth;
}

constexpr std::array<double, 256> linearTable = [] {
    std::array<double, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[std::size_t(v)] = linearComponent(v);
    }
    return table;
}();

constexpr double whiteX = 0.95047;
constexpr double whiteY = 1.0;
constexpr double whiteZ = 1.08883;
constexpr double epsilon = 216.0 / 24389.0;  // (6/29)^3

// The cube root of t > 0: t = m 2^(3k) with m in [1/8, 1) (frexp and ldexp
// are exact), a chord's guess for m's root, then three of Halley's steps,
// each tripling the digits right: 10% off, then 1e-3, 1e-9, past the last bit.
double cubeRoot(double t) {
    int exponent = 0;
    double m = std::frexp(t, &exponent);
    while (exponent % 3 != 0) {
        m *= 0.5;
        ++exponent;
    }
    double root = 0.5 + (m - 0.125) * (4.0 / 7.0);
    for (int i = 0; i < 3; ++i) {
        const double cube = root * root * root;
        root = root * (cube + 2.0 * m) / (2.0 * cube + m);
    }
    return std::ldexp(root, exponent / 3);
}

// f(t) of the Lab formulas.
double labCurve(double t) { return t <= epsilon ? t * (841.0 / 108.0) + 4.0 / 29.0 : cubeRoot(t); }

}  // namespace

LinearRgb linearOf(const Colour& colour) {
    return {linearTable[colour.red], linearTable[colour.green], linearTable[colour.blue]};
}

Lab labOf(const LinearRgb& linear) {
    const auto [r, g, b] = linear;
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labCurve(x / whiteX);
    const double fy = labCurve(y / whiteY);
    const double fz = labCurve(z / whiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Lab labOf(const Colour& colour) { return labOf(linearOf(colour)); }

double deltaE(const Lab& one, const Lab& other) {
    // sqrt, unlike pow, is exactly rounded on every machine.
    return std::sqrt(squaredDifference(one, other));
}
