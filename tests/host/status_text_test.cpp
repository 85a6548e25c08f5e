// The status line's forms in a narrow terminal: the longest that fits, each
// shorter one keeping what changed last.

#include <gtest/gtest.h>

#include "host/status_text.h"

namespace {

// The table's column counts turn on this record's longest form, "Sprite 42  32x14  Palette 3",
// which is 27 characters long.
StatusRecord spriteOnShow() {
    StatusRecord r;
    r.spriteShown = true;
    r.sprite = 42;
    r.width = 32;
    r.height = 14;
    r.palette = 3;
    return r;
}

TEST(StatusText, TheLongestFormThatFitsTheTerminal) {
    StatusRecord dumped = spriteOnShow();
    dumped.message = "Sprite dumped in S042P3.bmp.";
    dumped.shortMessage = "Dumped S042P3.bmp";
    StatusRecord exporting = spriteOnShow();
    recordExportStarted(exporting, 4600);
    recordExportProgress(exporting, "S123P4.bmp", 1235);
    // The reference may bind to a temporary spriteOnShow(): brace initialization keeps that record
    // alive as long as the array of cases.
    struct Case {
        const StatusRecord& record;
        std::size_t columns;
        std::string shown;
    };
    // A form is chosen when it is shorter than the terminal is wide: 27 characters are shown at 28
    // columns but not at 27. Likewise the 57 characters of the full dumped line give way at 56
    // columns, and the 30 of the full export line at 30.
    const Case cases[] = {
        {spriteOnShow(), 100, "Sprite 42  32x14  Palette 3"},
        {spriteOnShow(), 28, "Sprite 42  32x14  Palette 3"},
        {spriteOnShow(), 27, "Sprite 42  Palette 3"},
        {spriteOnShow(), 20, "S42 32x14 P3"},
        {spriteOnShow(), 5, "S42 32x14 P3"},  // cut by the caller
        {dumped, 100, "Sprite 42  32x14  Palette 3  Sprite dumped in S042P3.bmp."},
        {dumped, 56, "Sprite 42  Palette 3  Sprite dumped in S042P3.bmp."},
        {dumped, 40, "Sprite dumped in S042P3.bmp."},
        {dumped, 20, "Dumped S042P3.bmp"},
        {exporting, 80, "Exporting S123P4.bmp 1235/4600"},
        {exporting, 30, "S123P4.bmp 1235/4600"},
        {exporting, 20, "Export 1235/4600"},
        {exporting, 12, "1235/4600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusText(c.record, c.columns), c.shown) << c.columns << " columns";
    }
}

}  // namespace
