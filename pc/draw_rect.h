#pragma once
// Where in a window the 320 x 200 screen is drawn. The screen was made for a
// 4:3 monitor, so its pixels are 5 wide to 6 high; the rectangle keeps that
// shape and centres it, the rest being the letterbox.

struct DrawRect {
    int x = 0, y = 0, widthPx = 0, heightPx = 0;
    bool operator==(const DrawRect&) const = default;
};

enum class Scaling {
    fit,          // as large as the window holds
    integerRows,  // each screen row the same height, where that loses at most a tenth of the fit
};

DrawRect drawRectFor(int windowWidthPx, int windowHeightPx, Scaling scaling = Scaling::integerRows);
