/*
 * Checks where the picture goes in a window: a 4:3 rectangle with the spare pixels shared between
 * opposite edges, sized by the chosen scaling. A table pins exact results for chosen windows, and
 * a sweep then holds a grid of sizes to the rules those results have in common. Both tests go
 * through drawRectFor and share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "pc/draw_rect.h"

namespace {

TEST(DrawRect, KeepsTheScreenAtFourToThreeCentredInTheWindow) {
    struct Case {
        const char* what;
        int windowWidthPx, windowHeightPx;
        Scaling scaling;
        DrawRect expected;
    };
    // Sides round to the nearest pixel and the left and top margins round down: for 1280 x 800,
    // 800 * 4 / 3 = 1066.7 gives 1067 wide, and (1280 - 1067) / 2 = 106.5 gives x = 106. With
    // integerRows the height drops to a multiple of 200 if little is lost: 1080 becomes 1000, but
    // 768 stays, since 600 would be too small.
    const Case cases[] = {
        {"the opening window", 960, 720, Scaling::integerRows, {0, 0, 960, 720}},
        {"wide laptop screen: rows 4 high already", 1280, 800, Scaling::integerRows, {106, 0, 1067, 800}},
        {"exact 5:6 pixels, 5 x 6 each", 1600, 1200, Scaling::integerRows, {0, 0, 1600, 1200}},
        {"twice the screen's size", 640, 400, Scaling::integerRows, {53, 0, 533, 400}},
        {"full screen 1920 x 1080: rows of 5", 1920, 1080, Scaling::integerRows, {293, 40, 1333, 1000}},
        {"full screen 1920 x 1080, fitted", 1920, 1080, Scaling::fit, {240, 0, 1440, 1080}},
        {"1920 x 1200: rows of 6", 1920, 1200, Scaling::integerRows, {160, 0, 1600, 1200}},
        {"2560 x 1440: rows of 7", 2560, 1440, Scaling::integerRows, {346, 20, 1867, 1400}},
        {"1366 x 768: rows of 3 would lose too much", 1366, 768, Scaling::integerRows, {171, 0, 1024, 768}},
        {"taller than 4:3: bars above and below", 960, 1000, Scaling::integerRows, {0, 140, 960, 720}},
        {"exactly 4:3, small", 320, 240, Scaling::integerRows, {0, 0, 320, 240}},
        {"the screen's own pixel size", 320, 200, Scaling::integerRows, {26, 0, 267, 200}},
        {"tiny", 100, 50, Scaling::integerRows, {16, 0, 67, 50}},
        {"tiny and tall", 40, 300, Scaling::integerRows, {0, 135, 40, 30}},
        {"one pixel", 1, 1, Scaling::integerRows, {0, 0, 1, 1}},
        {"no area", 0, 720, Scaling::integerRows, {0, 0, 0, 0}},
        {"nonsense", -5, -5, Scaling::integerRows, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const DrawRect r = drawRectFor(c.windowWidthPx, c.windowHeightPx, c.scaling);
        EXPECT_EQ(r, c.expected) << c.what << ": got " << r.x << "," << r.y << " " << r.widthPx << "x" << r.heightPx;
    }
}

TEST(DrawRect, EveryWindowSizeGetsACentredFourToThreePicture) {
    // The steps 7 and 11 share no factor with 4 and 3, so the widths leave every remainder by 4
    // and the heights every remainder by 3, which varies the rounding.
    for (int w = 1; w <= 2000; w += 7) {
        for (int h = 1; h <= 1500; h += 11) {
            for (const Scaling scaling : {Scaling::fit, Scaling::integerRows}) {
                const DrawRect r = drawRectFor(w, h, scaling);
                ASSERT_GE(r.x, 0);
                ASSERT_GE(r.y, 0);
                ASSERT_LE(r.x + r.widthPx, w);
                ASSERT_LE(r.y + r.heightPx, h);
                // The value inside abs is the left margin less the right one, so an odd spare
                // pixel may fall on one side only.
                ASSERT_LE(std::abs(2 * r.x + r.widthPx - w), 1) << w << "x" << h << ": centred across";
                ASSERT_LE(std::abs(2 * r.y + r.heightPx - h), 1) << w << "x" << h << ": centred down";
                // Within half a pixel of 4:3 along the longer side's rounding.
                ASSERT_LE(std::abs(3 * r.widthPx - 4 * r.heightPx), 3) << w << "x" << h;
                // One side always touches the window, or the rows are even.
                const bool touches = r.widthPx == w || r.heightPx == h;
                const bool evenRows = r.heightPx % 200 == 0;
                ASSERT_TRUE(touches || (scaling == Scaling::integerRows && evenRows)) << w << "x" << h;
                if (!touches) {
                    // Even rows may cost about a tenth of the fitted height. Both sides are scaled
                    // by 10 to stay in whole numbers, and the 10 taken off allows one pixel for
                    // rounding. For 1920 x 1080, 10000 >= 9710 holds; a height of 600 in 1366 x
                    // 768 would give 6000 against 6902.
                    ASSERT_GE(r.heightPx * 10, std::min(h, w * 3 / 4) * 9 - 10) << w << "x" << h;
                }
            }
        }
    }
}

}  // namespace
