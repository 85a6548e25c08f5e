// What the web page is told of a dropped file: the toolkit's own rules, as
// its commands apply them.

#include "toolkit/page_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "toolkit/game_folder_fixture.h"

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

class PageWatchBurst : public GameFolderTest {};

// The page's choice "by colour number" is --by-index for watch's burst as for
// its import: a picture whose file's palette was recoloured (exported before
// its palette changed) is taken by its numbers, and refused without it.
TEST_F(PageWatchBurst, ByIndexTakesAPicturesColourNumbers) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "edits", "--palette", "3", "--sprites", "42"}).exitStatus, 0);
    const ProgramResult recoloured = python(R"(from PIL import Image
im = Image.open('edits/S042P3.png')
im.putpalette([min(255, value + 23) for value in im.getpalette()])
im.putpixel((0, 0), (im.getpixel((0, 0)) + 1) % 16)
im.save('edits/S042P3.png')
print(im.getpixel((0, 0)))
)");
    ASSERT_EQ(recoloured.exitStatus, 0) << recoloured.standardError;
    const FolderSnapshot before = snapshot(gameFolder);
    // Refused, as watch refuses a save: said, nothing written, and watching goes on.
    EXPECT_EQ(pageWatchBurst("game", "edits", "S042P3.png\n", -1, -1, "exact"), 0);
    EXPECT_EQ(snapshot(gameFolder), before);
    EXPECT_EQ(pageWatchBurst("game", "edits", "S042P3.png\n", -1, -1, "by-index"), 0);
    EXPECT_EQ(archivedPixel(42, 0, 0), std::stoi(recoloured.standardOutput));
}

}  // namespace
