// Pictures, sheets and palette files in one import: one transaction, a
// refusal of any part writing nothing, and a dry run that matches the
// pictures against the palettes as they would be and says what each would change.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/test_data.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

nlohmann::json readJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// edit/S042P3.png drawn in a new colour of palette 3 that pal/palette3.gpl
// (and pal/mine.gpl, the same file under a name that gives no palette)
// brings: entry k, the one after pixel (0, 0)'s, and pixel (0, 0) take it.
// sheet/sheet.png, of palette 4, has a pixel of sprite 43 edited, and
// edit/S100P5.png one of sprite 100.
class OneImport : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        writeFileBytes(gameFolder / "Mok2.pal", patternPaletteFile());
        for (const std::vector<std::string>& made :
             {std::vector<std::string>{"export", "-C", "game", "-o", "edit", "--palette", "3", "--sprites", "42"},
              {"export", "-C", "game", "-o", "edit", "--palette", "5", "--sprites", "100"},
              {"export", "-C", "game", "-o", "plain", "--palette", "4", "--sprites", "43"},
              {"sheet", "-C", "game", "-o", "sheet/sheet.png", "--palette", "4", "--sprites", "40-44"},
              {"palettes", "-C", "game", "-o", "pal", "--palette", "3", "--format", "gpl"}}) {
            ASSERT_EQ(toolkit(made).exitStatus, 0) << testing::PrintToString(made);
        }
        const ProgramResult drawn = recolourTheEntryAfterTheFirstPixel();
        ASSERT_EQ(drawn.exitStatus, 0) << drawn.standardError;
        newEntry = std::stoi(drawn.standardOutput);
        const nlohmann::json frame = readJson("sheet/sheet.json")["frames"]["S043"]["frame"];
        const ProgramResult sheetEdit =
            editOnePixel("sheet/sheet.png", {frame["x"].get<int>(), frame["y"].get<int>(), 1});
        const ProgramResult pictureEdit = editOnePixel("edit/S100P5.png");
        ASSERT_EQ(sheetEdit.exitStatus + pictureEdit.exitStatus, 0)
            << sheetEdit.standardError << pictureEdit.standardError;
        before = snapshot(gameFolder);
    }

    // The folder as it was before the import, its history too.
    void expectUntouched(const ProgramResult& result) const {
        EXPECT_EQ(result.exitStatus, 1) << result.standardOutput;
        EXPECT_THAT(result.standardError, HasSubstr("nothing was written"));
        EXPECT_EQ(snapshot(gameFolder), before);
        EXPECT_FALSE(fs::exists(gameFolder / ".mok2dump-history"));
    }

    int newEntry = 0;
    FolderSnapshot before;
};

// Every part of the edit in one import, and `more` after it.
std::vector<std::string> everything(const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments{"import", "-C", "game", "--sheet", "sheet/sheet.json", "--palette-file"};
    arguments.insert(arguments.end(), {"pal/palette3.gpl", "edit/S042P3.png", "edit/S100P5.png"});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST_F(OneImport, PicturesASheetAndAPaletteFileLandTogetherInOneStep) {
    const ProgramResult result = toolkit(everything());
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_THAT(result.standardOutput, HasSubstr("palette 3 (pal/palette3.gpl): 1 colour changed\n"));
    EXPECT_THAT(result.standardOutput, HasSubstr("imported 3 sprites: 42-43,100\n"));
    EXPECT_EQ(archivedPixel(42, 0, 0), newEntry);
    const nlohmann::json steps =
        nlohmann::json::parse(toolkit({"history", "-C", "game", "--json"}).standardOutput)["steps"];
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]["changed"], "3 sprites (3 pixels) and 1 palette colour");
}

// --palette-file again for another palette: both land with the pictures, in one step.
TEST_F(OneImport, SeveralPaletteFilesLandInOneStep) {
    fs::copy_file("pal/palette3.gpl", "pal/palette5.gpl");
    const ProgramResult result = toolkit({"import", "-C", "game", "--palette-file", "pal/palette3.gpl",
                                          "--palette-file", "pal/palette5.gpl", "edit/S042P3.png"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_THAT(result.standardOutput, HasSubstr("palette 3 (pal/palette3.gpl): 1 colour changed\n"));
    EXPECT_THAT(result.standardOutput, HasSubstr("palette 5 (pal/palette5.gpl): "));
    EXPECT_THAT(result.standardOutput, HasSubstr("imported 1 sprite: 42\n"));
    EXPECT_EQ(archivedPixel(42, 0, 0), newEntry);
    const nlohmann::json steps =
        nlohmann::json::parse(toolkit({"history", "-C", "game", "--json"}).standardOutput)["steps"];
    EXPECT_EQ(steps.size(), 1u);
}

// Whichever part is refused, nothing of the others is written.
TEST_F(OneImport, ARefusalOfAnyPartWritesNothing) {
    fs::create_directories("short");
    writeFileBytes("short/palette3.gpl", std::vector<std::uint8_t>{'G', 'I', 'M', 'P', ' ', 'P', 'a', 'l', 'e', 't',
                                                                   't', 'e', '\n', '1', ' ', '2', ' ', '3', '\n'});
    nlohmann::json moved = readJson("sheet/sheet.json");
    moved["frames"]["S041"]["frame"]["y"] = 5000;
    std::ofstream("sheet/moved.json") << moved.dump(1);
    // Sprite 43 as the sheet gives it, but for another pixel.
    ASSERT_EQ(editOnePixel("plain/S043P4.png", {1, 0, 1, "edit/S043P4.png"}).exitStatus, 0);
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"import", "-C", "game", "--sheet", "sheet/sheet.json", "--palette-file", "short/palette3.gpl",
          "edit/S042P3.png", "edit/S100P5.png"},
         "short/palette3.gpl: 1 colour; a palette has 16"},
        {{"import", "-C", "game", "--sheet", "sheet/sheet.json", "edit/S042P3.png", "edit/S100P5.png"},
         "edit/S042P3.png: x 0, y 0: colour #FC00FC is not in palette 3"},
        {{"import", "-C", "game", "--sheet", "sheet/moved.json", "--palette-file", "pal/palette3.gpl",
          "edit/S042P3.png", "edit/S100P5.png"},
         "sheet/sheet.png frame S041: 24 × 17 at 17, 5000 lies outside the 512 × 17 sheet"},
        {everything({"edit/S043P4.png"}),
         "edit/S043P4.png: sprite 43 differs from sheet/sheet.png frame S043, which also gives it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const ProgramResult result = toolkit(c.arguments);
        EXPECT_THAT(result.standardError, HasSubstr(c.says));
        expectUntouched(result);
    }
    // The same sprite from a file and a sheet, with the same pixels, is no conflict.
    ASSERT_EQ(editOnePixel("plain/S043P4.png", {0, 0, 1, "edit/S043P4.png"}).exitStatus, 0);
    const ProgramResult same = toolkit(everything({"edit/S043P4.png"}));
    EXPECT_EQ(same.exitStatus, 0) << same.standardError;
    EXPECT_THAT(same.standardOutput, HasSubstr("imported 3 sprites: 42-43,100\n"));
}

TEST_F(OneImport, ADryRunMatchesAgainstTheNewColoursAndSaysWhatEachPaletteWouldChange) {
    const ProgramResult dryRun = toolkit(everything({"--dry-run"}));
    ASSERT_EQ(dryRun.exitStatus, 0) << dryRun.standardError;
    EXPECT_EQ(dryRun.standardOutput,
              "palette 3 (pal/palette3.gpl): 1 colour would change\n"
              "sprite 42 (edit/S042P3.png): 1 pixel would change\n"
              "sprite 43 (sheet/sheet.png frame S043): 1 pixel would change\n"
              "sprite 100 (edit/S100P5.png): 1 pixel would change\n");
    EXPECT_EQ(snapshot(gameFolder), before);
    // Without the palette file, the picture's new colour is in no palette, on a dry run too.
    expectUntouched(toolkit({"import", "-C", "game", "--dry-run", "edit/S042P3.png"}));

    // What the game shows otherwise is said alike on a dry run and for real;
    // a palette file that changes nothing, or only a palette file, is reported too.
    const ProgramResult real = toolkit(everything());
    ASSERT_EQ(real.exitStatus, 0) << real.standardError;
    EXPECT_THAT(real.standardError, HasSubstr("pal/palette3.gpl: the game shows 6 bits a channel"));
    EXPECT_EQ(dryRun.standardError, real.standardError);
    const ProgramResult again =
        toolkit({"import", "-C", "game", "--dry-run", "--palette-file", "pal/palette3.gpl", "edit/S042P3.png"});
    EXPECT_EQ(again.standardOutput, "palette 3 (pal/palette3.gpl): nothing would change\nnothing would change\n");
    const ProgramResult alone =
        toolkit({"import", "-C", "game", "--dry-run", "--palette-file", "pal/mine.gpl", "--palette", "2"});
    EXPECT_THAT(alone.standardOutput, HasSubstr("palette 2 (pal/mine.gpl): "));
    EXPECT_THAT(alone.standardOutput, testing::EndsWith(" colours would change\n"));
}

// A palette file named as palettes names it goes into its own palette; one
// whose name gives none into --palette N, and with neither it is refused.
TEST_F(OneImport, APaletteFileWhoseNameGivesNoPaletteGoesIntoPaletteN) {
    const ProgramResult unnamed =
        toolkit({"import", "-C", "game", "--palette-file", "pal/mine.gpl", "edit/S042P3.png"});
    EXPECT_THAT(unnamed.standardError, HasSubstr("pal/mine.gpl: not a palette's file name (palette5.gpl, as "
                                                 "palettes writes them); say which with --palette N"));
    expectUntouched(unnamed);

    const ProgramResult taken =
        toolkit({"import", "-C", "game", "--palette", "3", "--palette-file", "pal/mine.gpl", "edit/S042P3.png"});
    ASSERT_EQ(taken.exitStatus, 0) << taken.standardError;
    EXPECT_THAT(taken.standardOutput, HasSubstr("palette 3 (pal/mine.gpl): 1 colour changed\n"));
    EXPECT_EQ(archivedPixel(42, 0, 0), newEntry);

    // The name's palette is kept over --palette N, which chooses the pictures'.
    const ProgramResult named =
        toolkit({"import", "-C", "game", "--dry-run", "--palette", "5", "--palette-file", "pal/palette3.gpl"});
    EXPECT_THAT(named.standardOutput, HasSubstr("palette 3 (pal/palette3.gpl): nothing would change\n"));
}

}  // namespace
