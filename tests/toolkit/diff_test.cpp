// `diff`: a demo folder against a copy with known sprites and palette
// entries changed, as a listing, as JSON and as a picture, with cmp's exit
// statuses; and the folder against its .orig files after imports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sprites/catalogue.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const fs::path otherFolder = "other";

// Flips plane 0 of pixel (x, y) of the sprite: that pixel's colour number
// changes, and no other.
void flipPixel(std::vector<std::uint8_t>& data, int sprite, int x, int y) {
    // The catalogue is built afresh for each call, since only the sprite's offset and width are
    // wanted from it.
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const SpriteEntry& entry = catalogue[std::size_t(sprite)];
    // A row of one plane takes width / 8 bytes, and the leftmost pixel is the top bit. For (10, 5)
    // that is byte 5 * (width / 8) + 1 of the sprite with mask 0x80 >> 2 = 0x20. The point must
    // lie inside the sprite, as nothing checks it, and flipping the same point twice would undo
    // the change.
    data[std::size_t(entry.offset + y * (entry.width / 8) + x / 8)] ^= std::uint8_t(0x80 >> (x % 8));
}

class Diff : public GameFolderTest {
protected:
    // other/ holds the same game as game/, unpacked (Sprites.m2, no
    // archive), with sprite 42 changed at (3, 2) and (10, 5), sprite 459 at
    // (0, 0), palette 3 entry 5's red, and palette 9 entry 15's reserved byte.
    void SetUp() override {
        // The base goes first: the lines below read the game's files.
        GameFolderTest::SetUp();
        std::vector<std::uint8_t> data = unpackedSpriteData();
        flipPixel(data, 42, 3, 2);
        // With (3, 2) this makes a box of columns 3 to 10 and rows 2 to 5, which is the "8 × 4 at
        // 3, 2" the tests expect.
        flipPixel(data, 42, 10, 5);
        flipPixel(data, 459, 0, 0);
        std::vector<std::uint8_t> bank = readFileBytes(gameFolder / "Mok2.pal");
        fs::create_directory(otherFolder);
        writeFileBytes(otherFolder / "Sprites.m2", data);
        // A palette is 64 bytes, 16 entries of four: blue, green, red, reserved. This is byte 192
        // + 20 + 2 = 214. Flipping all its bits changes the red whatever it was.
        bank[3 * 64 + 5 * 4 + 2] ^= 0xFF;
        // Byte 576 + 60 + 3 = 639, the reserved byte of the last palette's last entry. It has to
        // hold something other than 7 beforehand, or there would be no change to list.
        bank[9 * 64 + 15 * 4 + 3] = 7;
        writeFileBytes(otherFolder / "Mok2.pal", bank);
    }
};

TEST_F(Diff, TheListingNamesEachChangedSpriteWithItsPixelsAndBoxAndEachPaletteEntry) {
    // Read from game/, the old side. The new red is worked out below with the same flip SetUp
    // made, so the test holds no colour of its own.
    const std::vector<std::uint8_t> bank = readFileBytes(gameFolder / "Mok2.pal");
    auto hex = [](int r, int g, int b) {
        // Room for '#', six digits and the closing null.
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
        return std::string(text);
    };
    const int at = 3 * 64 + 5 * 4;
    // The file has blue first, so the bytes are handed over backwards to give red, green, blue.
    const std::string was = hex(bank[at + 2], bank[at + 1], bank[at]);
    const std::string now = hex(bank[at + 2] ^ 0xFF, bank[at + 1], bank[at]);
    const ProgramResult result = toolkit({"diff", "-C", "game", "other"});
    EXPECT_EQ(result.exitStatus, 1) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    // The totals follow from SetUp: 2 + 1 = 3 pixels, and one colour. The reserved byte is counted
    // apart from the colours because it changes none.
    EXPECT_EQ(result.standardOutput,
              "--- game/Sprites.sqz, game/Mok2.pal\n"
              "+++ other/Sprites.m2, other/Mok2.pal\n"
              "sprite 42: 2 pixels in 8 × 4 at 3, 2\n"
              "sprite 459: 1 pixel in 1 × 1 at 0, 0\n"
              "palette 3 entry 5: " +
                  was + " -> " + now +
                  "\n"
                  "palette 9 entry 15: reserved byte " +
                  std::to_string(bank[9 * 64 + 15 * 4 + 3]) +
                  " -> 7\n"
                  "differ: 2 sprites (3 pixels), 1 palette colour and 1 reserved byte\n");

    const ProgramResult json = toolkit({"diff", "-C", "game", "other", "--json"});
    EXPECT_EQ(json.exitStatus, 1) << json.standardError;
    const nlohmann::json document = nlohmann::json::parse(json.standardOutput);
    EXPECT_EQ(document["equal"], false);
    EXPECT_EQ(document["old"]["sprites"], "game/Sprites.sqz");
    EXPECT_EQ(document["new"]["palettes"], "other/Mok2.pal");
    EXPECT_EQ(document["sprites"], nlohmann::json::parse(R"([
        {"sprite": 42, "pixels": 2, "x": 3, "y": 2, "w": 8, "h": 4},
        {"sprite": 459, "pixels": 1, "x": 0, "y": 0, "w": 1, "h": 1}])"));
    // One element and no more: the change to palette 9 is in a reserved byte, so it must turn up
    // under "reserved" and not here.
    EXPECT_EQ(document["palettes"], nlohmann::json::parse(R"([{"palette": 3, "entry": 5, "old": ")" + was +
                                                          R"(", "new": ")" + now + R"("}])"));
    EXPECT_EQ(document["reserved"][0]["new"], 7);
    // One side is an archive and the other is unpacked, so the two figures agree only if they
    // measure the data rather than the files on disk.
    EXPECT_EQ(document["dataBytes"]["old"], document["dataBytes"]["new"]);

    // A folder's name need not be UTF-8, which JSON must be: it is quoted as the listing quotes it.
    const FolderSnapshot before = snapshot(gameFolder);
    // The byte 0xFF occurs nowhere in valid UTF-8, so this name cannot go into JSON as it is.
    fs::rename(otherFolder, "other\xFF");
    const ProgramResult quoted = toolkit({"diff", "-C", "game", "other\xFF", "--json"});
    EXPECT_EQ(quoted.exitStatus, 1) << quoted.standardError;
    EXPECT_EQ(quoted.standardError, "");
    // After parsing, the name holds four plain characters, a backslash and xFF, in place of the
    // one raw byte.
    EXPECT_EQ(nlohmann::json::parse(quoted.standardOutput)["new"]["sprites"], "other\\xFF/Sprites.m2");
    // Comparing must leave the game folder as it was.
    EXPECT_EQ(snapshot(gameFolder), before);
}

TEST_F(Diff, EqualStatesPrintNothingAndAnswerZeroWhateverTheirFilesLookLike) {
    // The same data, packed in game/ and unpacked in other/.
    writeFileBytes(otherFolder / "Sprites.m2", unpackedSpriteData());
    // SetUp has already put a changed palette file here, and without overwrite_existing the copy
    // would throw.
    fs::copy_file(gameFolder / "Mok2.pal", otherFolder / "Mok2.pal", fs::copy_options::overwrite_existing);
    const ProgramResult listing = toolkit({"diff", "-C", "game", "other"});
    EXPECT_EQ(listing.exitStatus, 0) << listing.standardError;
    EXPECT_EQ(listing.standardOutput, "");
    // The other side is named by its sprite file this time, not by its folder.
    const ProgramResult json = toolkit({"diff", "-C", "game", "other/Sprites.m2", "--json", "--sheet", "d.png"});
    EXPECT_EQ(json.exitStatus, 0) << json.standardError;
    EXPECT_EQ(nlohmann::json::parse(json.standardOutput)["equal"], true);
    EXPECT_FALSE(fs::exists("d.png")) << "no picture of no change";
    // Nothing imported yet: the folder is its own original.
    EXPECT_EQ(toolkit({"diff", "-C", "game", "--orig"}).exitStatus, 0);
}

TEST_F(Diff, ThePictureShowsEachChangedSpriteOldBesideNewScaledInOnePalette) {
    const ProgramResult result =
        toolkit({"diff", "-C", "game", "other", "--sheet", "changes.png", "--scale", "3", "--palette", "3"});
    // Fatal on failure, because the rest of the test reads the picture this run writes.
    ASSERT_EQ(result.exitStatus, 1) << result.standardError;
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    // Both columns are as wide as the wider changed sprite, with one pixel between them: 2 * w + 1
    // across, before scaling.
    const int widest = std::max<int>(catalogue[42].width, catalogue[459].width);
    // The two sprites stand one above the other with one row between them.
    const int height = catalogue[42].height + 1 + catalogue[459].height;
    // Independent of the writer: Pillow reads the picture, counts where the
    // left and right halves differ, and reads palette 3's entry 5 as changed.
    const ProgramResult checked = python(
        "from PIL import Image\n"
        "im = Image.open('changes.png')\n"
        "w = " +
        std::to_string(widest) +
        "\n"
        "assert im.size == ((2 * w + 1) * 3, " +
        std::to_string(height) +
        " * 3), im.size\n"
        "differ = [(x // 3, y // 3) for y in range(im.size[1]) for x in range(w * 3)\n"
        "          if im.getpixel((x, y)) != im.getpixel((x + (w + 1) * 3, y))]\n"
        "print(len(differ), sorted(set(differ)))\n"
        "print(im.getpalette()[15:18])\n");
    ASSERT_EQ(checked.exitStatus, 0) << checked.standardError;
    // The picture has one palette for both halves, and the expected colours are those of the new
    // side.
    const std::vector<std::uint8_t> bank = readFileBytes(otherFolder / "Mok2.pal");
    const int at = 3 * 64 + 5 * 4;
    const int top459 = catalogue[42].height + 1;
    // Three changed pixels at scale 3 cover 3 * 9 = 27 picture pixels, which the set folds back
    // into three points. They sort by x first, so sprite 459's point leads although it is lowest
    // in the picture.
    EXPECT_EQ(checked.standardOutput, "27 [(0, " + std::to_string(top459) + "), (3, 2), (10, 5)]\n[" +
                                          std::to_string(bank[at + 2]) + ", " + std::to_string(bank[at + 1]) + ", " +
                                          std::to_string(bank[at]) + "]\n");
}

TEST_F(Diff, AnswersTwoAndSaysWhichSideWhenItCannotCompare) {
    // It begins like an archive and then breaks off, so it must be called damaged, whereas
    // notes.txt must not be taken for an archive at all.
    writeFileBytes("broken.sqz", {'d', 'l', 'z', 0, 1, 2, 3});
    fs::create_directory("nopal");
    writeFileBytes("nopal/Sprites.m2", unpackedSpriteData());
    writeFileBytes("notes.txt", {'h', 'i'});
    // Each text is a part of the message, enough to tell which argument or side was at fault.
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"diff", "-C", "game"}, "name the other folder or sprite file, or compare with --orig"},
        {{"diff", "-C", "game", "--orig", "other"}, "--orig"},
        {{"diff", "-C", "game", "other", "--scale", "0"}, "--scale"},
        {{"diff", "-C", "game", "other", "--sheet", "d.jpg"}, "--sheet d.jpg: name the picture FILE.png, FILE.bmp"},
        {{"diff", "-C", "game", "missing"}, "missing: no such folder or file"},
        {{"diff", "-C", "game", "broken.sqz"}, "broken.sqz: damaged archive"},
        {{"diff", "-C", "game", "notes.txt"}, "notes.txt: not a game folder, a sprite archive"},
        {{"diff", "-C", "game", "nopal"}, "nopal/Mok2.pal: no palette file"},
        {{"diff", "-C", "missing", "other"}, "missing: no such folder"},
        {{"diff", "-C", "game", "other", "--sheet", "game/d.png"}, "game folder"},
    };
    // The cases share one set of folders, so a run must not leave behind anything that a later one
    // would trip over.
    for (const auto& c : cases) {
        const ProgramResult result = toolkit(c.arguments);
        EXPECT_EQ(result.exitStatus, 2) << c.says;
        EXPECT_THAT(result.standardError, HasSubstr(c.says));
        // A failed comparison must not leave half a listing on standard output.
        EXPECT_EQ(result.standardOutput, "") << c.says;
    }
}

TEST_F(Diff, OrigListsWhatTheImportsChanged) {
    fs::create_directory("edit");
    // other/ serves as the source of the edits: its palette 3 differs from the game's in one
    // colour.
    ASSERT_EQ(toolkit({"palettes", "-C", "other", "-o", "edit", "--palette", "3", "--format", "gpl"}).exitStatus, 0);
    ASSERT_EQ(toolkit({"import-palette", "-C", "game", "--palette", "3", "edit/palette3.gpl"}).exitStatus, 0);
    // Palette 0 is the same in both folders, so the picture's colours mean the same in game/ as in
    // other/.
    ASSERT_EQ(toolkit({"export", "-C", "other", "-o", "edit", "--sprites", "42", "--palette", "0"}).exitStatus, 0);
    ASSERT_EQ(toolkit({"import", "-C", "game", "edit/S042P0.png"}).exitStatus, 0);
    const ProgramResult result = toolkit({"diff", "-C", "game", "--orig"});
    EXPECT_EQ(result.exitStatus, 1) << result.standardError;
    // Both names end in .orig because one import replaced the palette file and the other the
    // archive.
    EXPECT_THAT(result.standardOutput, HasSubstr("--- game/Sprites.sqz.orig, game/Mok2.pal.orig\n"));
    EXPECT_THAT(result.standardOutput, HasSubstr("sprite 42: 2 pixels in 8 × 4 at 3, 2\n"));
    // Sprite 459 and the reserved byte were changed in other/ but not imported, so they must be
    // missing from the totals.
    EXPECT_THAT(result.standardOutput, HasSubstr("differ: 1 sprite (2 pixels) and 1 palette colour\n"));
}

}  // namespace
