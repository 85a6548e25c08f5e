// Reading back what `sheet` and `palettes` wrote: a sheet and its atlas into
// the sprites, a palette file into the palette bank.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sprites/catalogue.h"
#include "support/test_data.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class SheetImport : public GameFolderTest {};

// A missing or malformed file makes parse throw, which fails the test at once instead of leaving
// an empty object.
nlohmann::json readJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// the toolkit is started on it.
void writeJson(const fs::path& path, const nlohmann::json& json) { std::ofstream(path) << json.dump(1); }

// Two passes over one sheet: first untouched, which must leave the game folder as it was, then
// with one pixel changed, which must reach exactly the sprite whose frame holds it.
TEST_F(SheetImport, ASheetInNewFoldersComesBackUnchangedAndAnEditInsideAFrameReachesThatSprite) {
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "out/new/sheet.png", "--palette", "3"}).exitStatus, 0);
    const FolderSnapshot before = snapshot(gameFolder);
    const ProgramResult unchanged = toolkit({"import", "-C", "game", "--sheet", "out/new/sheet.json"});
    ASSERT_EQ(unchanged.exitStatus, 0) << unchanged.standardError;
    EXPECT_THAT(unchanged.standardOutput, HasSubstr("nothing changed"));
    EXPECT_EQ(snapshot(gameFolder), before);

    const nlohmann::json frame = readJson("out/new/sheet.json")["frames"]["S042"]["frame"];
    // Two right and one down from the frame's corner, so the last check, on sprite 42 at (2, 1),
    // fails if import mixes up sheet and sprite coordinates or swaps the axes.
    const int x = frame["x"].get<int>() + 2;
    const int y = frame["y"].get<int>() + 1;
    // Adding 1 modulo 16 gives a different number that is still one of the palette's 16. The
    // script prints it, and the test compares that with what the archive holds.
    const ProgramResult edited = python(
        "from PIL import Image\n"
        "im = Image.open('out/new/sheet.png')\n"
        "im.load()\n"
        "new = (im.getpixel((" +
        std::to_string(x) + ", " + std::to_string(y) +
        ")) + 1) % 16\n"
        "im.putpixel((" +
        std::to_string(x) + ", " + std::to_string(y) +
        "), new)\n"
        "im.save('out/new/sheet.png')\n"
        "print(new)\n");
    ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    const ProgramResult imported = toolkit({"import", "-C", "game", "--sheet", "out/new/sheet.json"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_THAT(imported.standardOutput, HasSubstr("imported 1 sprite: 42"));

    EXPECT_EQ(archivedPixel(42, 2, 1), std::stoi(edited.standardOutput));
}

TEST_F(SheetImport, AnAtlasThatDoesNotFitTheCatalogueOrTheSheetIsRefused) {
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "sheet.png", "--palette", "3", "--sprites", "40-44"}).exitStatus,
              0);
    // Each variant below starts from this valid atlas and breaks one thing, so that a refusal can
    // be tied to its cause.
    const nlohmann::json atlas = readJson("sheet.json");
    nlohmann::json widened = atlas;
    // The width is changed in all three places that state it. The frame then agrees with itself,
    // and what is left to object to is the catalogue's size for sprite 42, 32 × 14.
    widened["frames"]["S042"]["frame"]["w"] = 64;
    widened["frames"]["S042"]["spriteSourceSize"]["w"] = 64;
    widened["frames"]["S042"]["sourceSize"]["w"] = 64;
    nlohmann::json renamed = atlas;
    // The last sprite is 459, so the added frame names a sprite one past the end; the S042 frame
    // it copies stays.
    renamed["frames"]["S460"] = renamed["frames"]["S042"];
    nlohmann::json moved = atlas;
    // Far below the sheet, which is 17 pixels high.
    moved["frames"]["S043"]["frame"]["y"] = 5000;
    nlohmann::json noSuchPalette = atlas;
    noSuchPalette["meta"]["palette"] = 12;
    nlohmann::json otherSize = atlas;
    otherSize["meta"]["size"]["h"] = 40;
    nlohmann::json hugeSource = atlas;
    // 10,000,000,000 pixels, more than a 32-bit count can hold, so the size must be refused before
    // anything is allocated for it.
    hugeSource["frames"]["S042"]["sourceSize"] = {{"w", 100000}, {"h", 100000}};
    // Refused by its size before the whole picture is built.
    nlohmann::json largeSource = atlas;
    // 16,777,216 pixels pass the general limit that stops the case above, and the sprite's own
    // size then refuses them.
    largeSource["frames"]["S042"]["sourceSize"] = {{"w", 4096}, {"h", 4096}};
    // Problems in `meta` are reported against the atlas file, problems of a frame against the
    // sheet and the frame's name.
    const struct {
        nlohmann::json atlas;
        const char* says;
    } cases[] = {
        {widened, "sheet.png frame S042: 64 × 14, sprite 42 is 32 × 14"},
        {renamed, "sheet.png frame S460: no sprite 460"},
        {moved, "sheet.png frame S043: 24 × 15 at 75, 5000 lies outside the 512 × 17 sheet"},
        {noSuchPalette, "edited.json: meta.palette is 12; it must be a palette number, 0 to 9"},
        {otherSize, "edited.json: meta.size says 512 × 40, but sheet.png is 512 × 17; the atlas is not this sheet's"},
        {hugeSource, "sheet.png frame S042: sourceSize 100000 × 100000 is larger than any picture import reads"},
        {largeSource, "sheet.png frame S042: 4096 × 4096, sprite 42 is 32 × 14"},
    };
    const FolderSnapshot before = snapshot(gameFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        writeJson("edited.json", c.atlas);
        const ProgramResult result = toolkit({"import", "-C", "game", "--sheet", "edited.json"});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_THAT(result.standardError, HasSubstr(c.says));
        // The problem once, not once for each frame; then the refusal.
        EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 2)
            << result.standardError;
        // Checked after each case, so a refusal that wrote something is pinned to the atlas that
        // caused it.
        EXPECT_EQ(snapshot(gameFolder), before);
    }
}

// What `sheet --transparent N` wrote in the atlas holds for a sheet an editor
// saved as RGBA; a sheet enlarged in whole blocks is taken at the atlas's size.
TEST_F(SheetImport, TheAtlasTransparentIndexAndAWholeEnlargementAreTakenWithoutBeingAskedFor) {
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "sheet.png", "--palette", "3", "--transparent", "0", "--sprites",
                       "40-44"})
                  .exitStatus,
              0);
    // The RGBA copy has lost its colour numbers, so import must find them again from the colours.
    // The nearest-neighbour enlargement keeps each pixel a uniform 3 × 3 block. The third file
    // spoils one block: x is 3 * 75 + 1 = 226, the middle of the block for sheet pixel 75, which
    // covers 225 to 227.
    const ProgramResult made = python(
        "from PIL import Image\n"
        "im = Image.open('sheet.png')\n"
        "im.convert('RGBA').save('rgba.png')\n"
        "big = im.resize((im.width * 3, im.height * 3), Image.NEAREST)\n"
        "big.save('big.png')\n"
        "big.putpixel((3 * 75 + 1, 0), (big.getpixel((3 * 75 + 1, 0)) + 1) % 16)\n"
        "big.save('uneven.png')\n");
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    nlohmann::json atlas = readJson("sheet.json");
    const FolderSnapshot before = snapshot(gameFolder);
    for (const char* image : {"rgba.png", "big.png"}) {
        SCOPED_TRACE(image);
        // Only the image name changes. The atlas still gives 512 × 17, so the enlarged sheet must
        // be recognised by its size being a whole multiple.
        atlas["meta"]["image"] = image;
        writeJson("edited.json", atlas);
        const ProgramResult result = toolkit({"import", "-C", "game", "--sheet", "edited.json"});
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_THAT(result.standardOutput, HasSubstr("nothing changed"));
    }
    atlas["meta"]["image"] = "uneven.png";
    writeJson("edited.json", atlas);
    const ProgramResult uneven = toolkit({"import", "-C", "game", "--sheet", "edited.json"});
    EXPECT_EQ(uneven.exitStatus, 1);
    // 1536 × 51 is 3 times 512 × 17. Even so the sheet is refused, as a block with two colours has
    // no single value to shrink to, and the message gives the pixel in the enlarged picture's own
    // coordinates.
    EXPECT_THAT(uneven.standardError,
                HasSubstr("edited.json: meta.size says 512 × 17, but uneven.png is 1536 × 51, 3 times its size, and "
                          "pixel x 226, y 0 differs from the rest of its 3 × 3 block; edit whole 3 × 3 blocks, or "
                          "shrink the picture to 512 × 17"));
    EXPECT_EQ(snapshot(gameFolder), before);
}

// Aseprite's JSON, from its documented format: an array or a hash of frames
// named "{title} {frame}.{extension}" after the files it was given, with a
// duration each, and tags, layers and slices in meta; no palette but the names'.
// Several sheets are one import: each edit lands, in one step of the history;
// two sheets that give one sprite differently are refused with nothing written.
TEST_F(SheetImport, SeveralSheetsAreOneImportAndTwoThatDisagreeAreRefused) {
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "a/sheet.png", "--palette", "3", "--sprites", "40-44"}).exitStatus,
              0);
    // Sprite 42 is in both sheets on purpose: the overlap is what lets two sheets disagree, or one
    // repeat a sprite the other has edited.
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "b/sheet.png", "--palette", "3", "--sprites", "42,100"}).exitStatus,
              0);
    // Pixel (0, 0) of a sprite's frame moved on by `step` colours.
    const auto edit = [](const std::string& folder, const std::string& frame, int step) {
        // Looked up in that folder's own atlas, since the same sprite can lie at another place in
        // another sheet.
        const nlohmann::json at = readJson(folder + "/sheet.json")["frames"][frame]["frame"];
        const std::string xy = std::to_string(at["x"].get<int>()) + ", " + std::to_string(at["y"].get<int>());
        return python("from PIL import Image\nim = Image.open('" + folder +
                      "/sheet.png')\nim.load()\nnew = (im.getpixel((" + xy + ")) + " + std::to_string(step) +
                      ") % 16\nim.putpixel((" + xy + "), new)\nim.save('" + folder + "/sheet.png')\nprint(new)\n");
    };
    const ProgramResult a = edit("a", "S042", 1);
    const ProgramResult b = edit("b", "S100", 1);
    ASSERT_EQ(a.exitStatus + b.exitStatus, 0) << a.standardError << b.standardError;
    // The copy is made after b's edit and before its own, so c holds the edited S100 and a sprite
    // 42 moved on by 2, where a moved it by 1. Sheet b keeps sprite 42 as it was exported.
    fs::copy("b", "c", fs::copy_options::recursive);
    ASSERT_EQ(edit("c", "S042", 2).exitStatus, 0);

    const FolderSnapshot before = snapshot(gameFolder);
    const ProgramResult disagree =
        toolkit({"import", "-C", "game", "--sheet", "a/sheet.json", "--sheet", "c/sheet.json"});
    EXPECT_EQ(disagree.exitStatus, 1);
    // The later sheet is the one reported, and the message names the earlier one it clashes with,
    // so that both can be found.
    EXPECT_THAT(disagree.standardError, HasSubstr("c/sheet.png frame S042: sprite 42 differs from a/sheet.png frame "
                                                  "S042, which also gives it"));
    EXPECT_EQ(snapshot(gameFolder), before);

    // Sheet b also contains sprite 42, unedited. That copy must neither count as a disagreement
    // with a's edit nor undo it.
    const ProgramResult both = toolkit({"import", "-C", "game", "--sheet", "a/sheet.json", "--sheet", "b/sheet.json"});
    ASSERT_EQ(both.exitStatus, 0) << both.standardError;
    EXPECT_THAT(both.standardOutput, HasSubstr("imported 2 sprites: 42,100"));
    EXPECT_EQ(archivedPixel(42, 0, 0), std::stoi(a.standardOutput));
    EXPECT_EQ(archivedPixel(100, 0, 0), std::stoi(b.standardOutput));
    const ProgramResult history = toolkit({"history", "-C", "game"});
    // One numbered step for the two sheets together, with one changed pixel from each.
    EXPECT_THAT(history.standardOutput, testing::ContainsRegex("   1  [-0-9]+ [:0-9]+  import          2 sprites "
                                                               "\\(2 pixels\\)"));
}

// Rewrites the toolkit's own atlas in the two shapes Aseprite writes, without touching a pixel, so
// import must read both and find nothing to change.
TEST_F(SheetImport, AsepritesArrayAndHashComeBackUnchanged) {
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "sheet.png", "--palette", "3", "--sprites", "40-44"}).exitStatus,
              0);
    const nlohmann::json ours = readJson("sheet.json");
    nlohmann::json array = nlohmann::json::array();
    nlohmann::json hash = nlohmann::json::object();
    for (const auto& [name, frame] : ours["frames"].items()) {
        nlohmann::json entry = frame;
        entry["duration"] = 100;
        // Gives "S042P3 0.png". The meta below has no palette entry, so the P3 in the name is what
        // tells the palette.
        const std::string asepriteName = name + "P3 0.png";
        // Stored before `filename` is added: in the hash the key carries the name, and only the
        // array's entries have the field.
        hash[asepriteName] = entry;
        entry["filename"] = asepriteName;
        array.push_back(entry);
    }
    const nlohmann::json meta = {
        {"app", "https://www.aseprite.org/"},
        {"version", "1.3.7-x64"},
        {"image", "sheet.png"},
        {"format", "I8"},
        {"size", ours["meta"]["size"]},
        {"scale", "1"},
        {"frameTags", {{{"name", "idle"}, {"from", 0}, {"to", 4}, {"direction", "forward"}, {"color", "#000000ff"}}}},
        {"layers", {{{"name", "Layer 1"}, {"opacity", 255}, {"blendMode", "normal"}}}},
        {"slices", nlohmann::json::array()}};
    const FolderSnapshot before = snapshot(gameFolder);
    for (const nlohmann::json& frames : {array, hash}) {
        SCOPED_TRACE(frames.is_array() ? "array" : "hash");
        writeJson("aseprite.json", {{"frames", frames}, {"meta", meta}});
        const ProgramResult result = toolkit({"import", "-C", "game", "--sheet", "aseprite.json"});
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_THAT(result.standardOutput, HasSubstr("nothing changed"));
        EXPECT_EQ(snapshot(gameFolder), before);
    }
}

class PaletteImport : public GameFolderTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the bank is written into gameFolder below.
        GameFolderTest::SetUp();
        // Every byte distinct from its neighbours, reserved ones too, and bytes past the ten palettes.
        bank = patternPaletteFile();
        bank.insert(bank.end(), {1, 2, 3, 4, 5});
        writeFileBytes(gameFolder / "Mok2.pal", bank);
    }
    // Palette `from`'s colours in palette `to`'s place, every other byte kept.
    std::vector<std::uint8_t> copiedPalette(int from, int to) const {
        // A palette takes 64 bytes: 16 entries of three colour bytes and a reserved one. From
        // palette 2 to 5, entry 1's bytes 132 to 134 go to 324 to 326, while byte 327 keeps its
        // old value.
        std::vector<std::uint8_t> expected = bank;
        for (int e = 0; e < 16; ++e) {
            for (int c = 0; c < 3; ++c) {
                expected[std::size_t(to * 64 + e * 4 + c)] = bank[std::size_t(from * 64 + e * 4 + c)];
            }
        }
        return expected;
    }
    // What SetUp wrote to Mok2.pal. Tests compare the file with it, or with a copy altered as the
    // import should alter it.
    std::vector<std::uint8_t> bank;
};

// The same palette is imported from each of six formats into a fresh bank, and the result must be
// the same bytes every time.
TEST_F(PaletteImport, EachFormatReplacesOnlyThePalettesColoursAndSaysHowManyChanged) {
    ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pals", "--palette", "2"}).exitStatus, 0);
    // Counts the entries in which palettes 2 and 5 differ in a colour byte; the reserved byte is
    // left out, as import does not touch it. This is the number the report must give.
    int differing = 0;
    for (std::size_t e = 0; e < 16; ++e) {
        differing += !std::equal(bank.begin() + std::ptrdiff_t(2 * 64 + e * 4),
                                 bank.begin() + std::ptrdiff_t(2 * 64 + e * 4 + 3),
                                 bank.begin() + std::ptrdiff_t(5 * 64 + e * 4));
    }
    // More than one, so the plural in the expected text is right.
    ASSERT_GT(differing, 1);
    for (const char* format : {"gpl", "pal", "act", "png", "hex", "txt"}) {
        SCOPED_TRACE(format);
        // Each format starts from the original bank; otherwise the second one would find palette 5
        // already replaced and report no change.
        writeFileBytes(gameFolder / "Mok2.pal", bank);
        // The backup goes too. A leftover from the previous format would satisfy the check on
        // Mok2.pal.orig even if this import made none.
        fs::remove(gameFolder / "Mok2.pal.orig");
        const ProgramResult result =
            toolkit({"import-palette", "-C", "game", "--palette", "5", std::string("pals/palette2.") + format});
        ASSERT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_THAT(result.standardOutput, testing::StartsWith("wrote palette 5 into "));
        EXPECT_THAT(result.standardOutput, testing::EndsWith(": " + std::to_string(differing) + " colours changed\n"));
        // Compares the whole file, so the other palettes, the reserved bytes and the five bytes at
        // the end are checked as well.
        EXPECT_EQ(readFileBytes(gameFolder / "Mok2.pal"), copiedPalette(2, 5));
        EXPECT_EQ(readFileBytes(gameFolder / "Mok2.pal.orig"), bank);
    }
    // Palette 5 already holds these colours after the loop's last import, so this one has nothing
    // to write, and the backup must stay the bank from before the first change.
    const ProgramResult again = toolkit({"import-palette", "-C", "game", "--palette", "5", "pals/palette2.gpl"});
    EXPECT_THAT(again.standardOutput, HasSubstr("nothing changed"));
    EXPECT_EQ(readFileBytes(gameFolder / "Mok2.pal.orig"), bank) << "a later import keeps the first original";
}

// A picture drawn in a palette's new colours is taken with that palette's
// file in one import, and refused without it; a file whose name gives no
// palette is named.
TEST_F(PaletteImport, APaletteFileAndThePicturesInItsNewColoursAreOneImport) {
    // Replaces the set-up's bank by the plain ten palettes, without the five bytes after them. It
    // has to happen before the exports, which take their colours from it.
    writeFileBytes(gameFolder / "Mok2.pal", patternPaletteFile());
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "edit", "--palette", "3", "--sprites", "42"}).exitStatus, 0);
    ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pal", "--palette", "3", "--format", "gpl"}).exitStatus, 0);
    // Its output is the colour number that pixel (0, 0) of the sprite must have once the import is
    // taken.
    const ProgramResult drawn = recolourTheEntryAfterTheFirstPixel();
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.standardError;
    const FolderSnapshot before = snapshot(gameFolder);
    // The same picture is refused twice: without a palette file, since its colours are not the
    // game's, and with one whose name lacks a palette number, so that import cannot tell which
    // palette it replaces.
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"import", "-C", "game", "edit/S042P3.png"},
          {"import", "-C", "game", "--palette-file", "pal/mine.gpl", "edit/S042P3.png"}}) {
        SCOPED_TRACE(testing::PrintToString(refused));
        const ProgramResult result = toolkit(refused);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(snapshot(gameFolder), before);
    }
    EXPECT_THAT(toolkit({"import", "-C", "game", "--palette-file", "pal/mine.gpl", "edit/S042P3.png"}).standardError,
                HasSubstr("pal/mine.gpl: not a palette's file name (palette5.gpl, as palettes writes them)"));

    const ProgramResult taken =
        toolkit({"import", "-C", "game", "--palette-file", "pal/palette3.gpl", "edit/S042P3.png"});
    ASSERT_EQ(taken.exitStatus, 0) << taken.standardError;
    // The palette line and the sprite line come from a single run: the new colour has to be known
    // when the picture is matched, though the bank on disk still holds the old one.
    EXPECT_THAT(taken.standardOutput, HasSubstr("palette 3 (pal/palette3.gpl): 1 colour changed\n"));
    EXPECT_THAT(taken.standardOutput, HasSubstr("imported 1 sprite: 42\n"));
    EXPECT_EQ(archivedPixel(42, 0, 0), std::stoi(drawn.standardOutput));
    const ProgramResult history = toolkit({"history", "-C", "game", "--json"});
    const nlohmann::json steps = nlohmann::json::parse(history.standardOutput)["steps"];
    // Exactly one step: the refused attempts left none, and palette and sprite are not recorded
    // apart.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]["changed"], "1 sprite (1 pixel) and 1 palette colour");
    // Both files belong to the step, so the history treats the colour and the pixel as one change.
    EXPECT_EQ(steps[0]["files"], nlohmann::json::parse(R"(["Mok2.pal", "Sprites.sqz"])"));
}

TEST_F(PaletteImport, AShortBankGrowsWithZerosOnlyAsFarAsThePaletteNeeds) {
    // Exported while the bank is still whole. Palette 2 starts at byte 128, past the 100 bytes
    // that are kept next.
    ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pals", "--palette", "2", "--format", "act"}).exitStatus, 0);
    // 100 bytes hold palette 0 and the first 36 bytes of palette 1, so the cut falls inside a
    // palette.
    const std::vector<std::uint8_t> shortBank(bank.begin(), bank.begin() + 100);
    writeFileBytes(gameFolder / "Mok2.pal", shortBank);
    ASSERT_EQ(toolkit({"import-palette", "-C", "game", "--palette", "3", "pals/palette2.act"}).exitStatus, 0);
    const std::vector<std::uint8_t> after = readFileBytes(gameFolder / "Mok2.pal");
    // Palette 3 ends at byte 256, and the file grows to that and no further, not to the 640 bytes
    // of ten palettes.
    ASSERT_EQ(after.size(), 4u * 64);
    EXPECT_TRUE(std::equal(shortBank.begin(), shortBank.end(), after.begin()));
    // Bytes 100 to 191, the rest of palette 1 and the whole of palette 2, did not exist before and
    // are filled with zeros.
    for (std::size_t i = 100; i < 3 * 64; ++i) {
        EXPECT_EQ(after[i], 0) << "byte " << i;
    }
    for (int e = 0; e < 16; ++e) {
        // There was no old reserved byte to keep, so it is 0 and not the one from palette 2. The
        // colour bytes do come from palette 2, and blue is the first of them in each entry.
        EXPECT_EQ(after[std::size_t(3 * 64 + e * 4 + 3)], 0) << "reserved byte of entry " << e;
        EXPECT_EQ(after[std::size_t(3 * 64 + e * 4)], bank[std::size_t(2 * 64 + e * 4)]) << "blue of entry " << e;
    }
}

TEST_F(PaletteImport, FilesThatAreNoPaletteAreRefusedAndTheBankKept) {
    writeFileBytes("few.gpl", std::vector<std::uint8_t>{'G', 'I', 'M', 'P', ' ', 'P', 'a', 'l', 'e', 't', 't', 'e',
                                                        '\n', '1', ' ', '2', ' ', '3', '\n'});
    writeFileBytes("colours.txt", {1, 2, 3});
    writeFileBytes("colours.jpg", {1, 2, 3});
    writeFileBytes("bad.act", {1, 2, 3});
    // For bad.act and missing.gpl only the file's name is required in the message, not the reason.
    // colours.txt has an accepted extension and fails on its content, while colours.jpg fails on
    // its extension.
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"few.gpl", "few.gpl: 1 colour; a palette has 16"},
        {"colours.jpg", "colours.jpg: not a palette file (.gpl, .pal, .act, .png, .hex or .txt)"},
        {"colours.txt", "colours.txt: line 1: not a colour AARRGGBB"},
        {"bad.act", "bad.act: "},
        {"missing.gpl", "missing.gpl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ProgramResult result = toolkit({"import-palette", "-C", "game", "--palette", "1", c.file});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_THAT(result.standardError, HasSubstr(c.says));
        EXPECT_EQ(readFileBytes(gameFolder / "Mok2.pal"), bank);
        // The backup is made for a write, so a refused import must not leave one behind.
        EXPECT_FALSE(fs::exists(gameFolder / "Mok2.pal.orig"));
    }
}

// The prefix goes in front of the "GIMP Palette" line, at the very start of the file, where a
// byte-order mark has to be.
std::vector<std::uint8_t> gplBytes(const std::string& prefix, const std::vector<std::string>& colourLines) {
    std::string text = prefix + "GIMP Palette\nName: edited\n#\n";
    for (const std::string& line : colourLines) text += line + "\n";
    return {text.begin(), text.end()};
}

// The cases share one bank and run in this order: again.gpl gets no note because fine.gpl has
// already put the same colours into palette 4. Resetting the bank between them would change what
// is expected.
TEST_F(PaletteImport, EditorsFilesAreTakenWithANoteForWhatTheGameCannotShowOrHold) {
    std::vector<std::string> exact(16, "0 0 0");
    exact[1] = "255 130 4";  // 63, 32 and 1 widened: shown as they are
    std::vector<std::string> fine = exact;
    // Six bits a channel drop the two lowest: 1, 2 and 3 all become 0, hence #000000.
    fine[3] = "1 2 3";
    // 128 becomes 32, widened again to 130 (0x82), and 7 becomes 1, widened to 4, while 255 stays:
    // #FF8204.
    fine[9] = "255 128 7";
    std::vector<std::string> many = fine;
    // Sixteen white entries are added after the first 16, which equal those of `fine`. Palette 4
    // holds them by then, so the note is about the length alone.
    many.resize(32, "255 255 255");
    const std::string shownOtherwise =
        "the game shows 6 bits a channel, so 2 colours look different there: "
        "entry 3 #010203 shows as #000000, entry 9 #FF8007 shows as #FF8204\n";
    const struct {
        const char* name;
        std::string prefix;
        std::vector<std::string> colours;
        std::string says;  // standard error, whole
    } cases[] = {
        {"exact.gpl", "", exact, ""},
        {"marked.gpl", "\xEF\xBB\xBF", exact, ""},  // a UTF-8 byte-order mark
        {"fine.gpl", "", fine, "fine.gpl: " + shownOtherwise},
        // The same colours again, as an exported palette comes back: nothing is new to say about them.
        {"again.gpl", "", fine, ""},
        {"long.gpl", "", many, "long.gpl: 32 colours; only the first 16 are taken\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(c.name, gplBytes(c.prefix, c.colours));
        const ProgramResult result = toolkit({"import-palette", "-C", "game", "--palette", "4", c.name});
        ASSERT_EQ(result.exitStatus, 0) << result.standardError;
        // Compared as a whole, so an unexpected note fails the test, also in the cases that expect
        // silence.
        EXPECT_EQ(result.standardError, c.says);
        // The file's 8-bit values are kept as they are.
        const std::vector<std::uint8_t> after = readFileBytes(gameFolder / "Mok2.pal");
        for (std::size_t e = 0; e < 16; ++e) {
            // The start of the entry within palette 4. The bank stores blue, green, red and the
            // text lists red first, so the bytes are read at offsets 2, 1 and 0. For long.gpl this
            // covers the 16 colours that are taken.
            const std::size_t at = 4 * 64 + 4 * e;
            EXPECT_EQ(
                std::to_string(after[at + 2]) + " " + std::to_string(after[at + 1]) + " " + std::to_string(after[at]),
                c.colours[e])
                << "entry " << e;
        }
    }
}

}  // namespace
