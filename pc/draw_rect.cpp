#include "pc/draw_rect.h"

#include "pc/ega.h"

namespace {

// A pixel of the 4:3 picture is 5 units wide and 6 high: 320 x 200 pixels
// make 1600:1200.
constexpr long long pixelWidthUnits = 5;
constexpr long long pixelHeightUnits = 6;
constexpr long long pictureWidthUnits = screenWidthPx * pixelWidthUnits;
constexpr long long pictureHeightUnits = screenHeightPx * pixelHeightUnits;
constexpr int screenRows = screenHeightPx;

// n * numerator / denominator, rounded to the nearest integer.
int scaleRounded(long long n, long long numerator, long long denominator) {
    return static_cast<int>((2 * n * numerator + denominator) / (2 * denominator));
}

}  // namespace

DrawRect drawRectFor(int windowWidthPx, int windowHeightPx, Scaling scaling) {
    if (windowWidthPx <= 0 || windowHeightPx <= 0) {
        return DrawRect{};
    }
    int width = 0, height = 0;
    if (windowWidthPx * pictureHeightUnits >= windowHeightPx * pictureWidthUnits) {
        height = windowHeightPx;  // window wider than the picture: bars left and right
        width = scaleRounded(height, pictureWidthUnits, pictureHeightUnits);
    } else {
        width = windowWidthPx;  // taller: bars above and below
        height = scaleRounded(width, pictureHeightUnits, pictureWidthUnits);
    }

    // A whole number of target rows per screen row keeps text and sprites free
    // of rows that are a pixel taller than their neighbours.
    const int rowHeight = height / screenRows;
    const int evenHeight = rowHeight * screenRows;
    if (scaling == Scaling::integerRows && rowHeight >= 1 && evenHeight != height && evenHeight * 10 >= height * 9) {
        height = evenHeight;
        width = scaleRounded(height, pictureWidthUnits, pictureHeightUnits);
    }
    return DrawRect{(windowWidthPx - width) / 2, (windowHeightPx - height) / 2, width, height};
}
