// What the web page is told of a dropped file: the toolkit's own rules, as
// its commands apply them.

#include "toolkit/page_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct KindCase {
    std::string name;
    std::string kind;
};

TEST(PageRules, DroppedFilesAreWhatImportTakesThemAs) {
    const KindCase cases[] = {
        {"S042P3.png", "picture"},
        {"s042.BMP", "picture"},
        {"S042P3.ppm", ""},  // written to look at, never read back
        {"sheet.json", "atlas"},
        {"SHEET.JSON", "atlas"},
        {"palette3.gpl", "palette 3"},
        {"PALETTE7.HEX", "palette 7"},
        {"palette3.png", "palette 3"},
        {"my palette 3.gpl", "palette"},  // only paletteN.ext gives the palette
        {"colours9.act", "palette"},
        {"sheet.png", "palette"},  // a picture that is no sprite's; the page sets it beside an atlas
        {"notes.txt", "palette"},
        {"readme", ""},
        {"S042P3.png.orig", ""},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(droppedFileKind(c.name), c.kind) << c.name;
    }
}

TEST(PageRules, AFileIsRefusedForItsSizeOnlyPastTheToolkitsLimit) {
    constexpr std::uintmax_t limit = std::uintmax_t{1} << 27;
    EXPECT_EQ(droppedFileSizeRefusal("S042P3.png", limit), "");
    EXPECT_EQ(droppedFileSizeRefusal("S042P3.png", limit + 1),
              "S042P3.png: 134217729 bytes, more than the 134217728 the toolkit reads of such a file");
}

}  // namespace
