#pragma once
// Sine and cosine from + - * / and floor alone, which IEEE arithmetic gives
// alike on every machine. The C libraries' own differ in the last bit
// (glibc's and the web page's), and the demo art must be the same wherever
// the demo maker runs.

#include <cmath>

namespace demo {

inline double portableSin(double x) {
    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 2 * pi;
    double r = x - twoPi * std::floor(x / twoPi);  // [0, 2 pi)
    if (r > pi) {
        r -= twoPi;  // (-pi, pi]
    }
    if (r > pi / 2) {
        r = pi - r;
    } else if (r < -pi / 2) {
        r = -pi - r;
    }
    // The series to r^17: within 1e-13 for |r| <= pi / 2.
    const double r2 = r * r;
    double term = r;
    double sum = r;
    for (int n = 1; n <= 8; ++n) {
        term *= -r2 / ((2.0 * n) * (2.0 * n + 1));
        sum += term;
    }
    return sum;
}

inline double portableCos(double x) { return portableSin(x + 3.141592653589793 / 2); }

}  // namespace demo
