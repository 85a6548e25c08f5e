// The real executable, headless, keys piped in, in a scratch folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

namespace {

// Runs the viewer as a separate process in a scratch game folder and judges it by its output, exit
// status and the files it leaves. Each test lays out the three input files, pipes in a string of
// keys and then inspects the folder. Shell scripts stand in for Diet.exe: one copies its input and
// logs the run, so decompressor.log tells whether it was started, and the other succeeds without
// making anything. The banner is expected at the start of standard output, before an error message
// or the decompressor's own output.
constexpr const char* banner = "Mokkalith 2 Sprite dumper by the mok2dump team, 20 Feb 2007.\n";

// A native stand-in for the decompressor that "unpacks" by copying, finding
// its input case-insensitively as DOS would. It logs that it ran.
constexpr const char* copyingDecompressor =
    "#!/bin/sh\n"
    "echo unpacking\n"
    "echo ran >> decompressor.log\n"
    "out=${1#-O}\n"
    "in=$(find . -maxdepth 1 -iname \"$3\" | head -n 1)\n"
    "cp \"$in\" \"$out\"\n";

// Reports success yet writes no file and no log, which separates "the decompressor ran" from "the
// data file exists".
constexpr const char* silentDecompressor = "#!/bin/sh\nexit 0\n";

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { scratch = enterScratchDir(); }
    void TearDown() override { leaveScratchDir(scratch); }

    // The stream is a temporary, so the script is flushed and closed before its permissions are
    // set and before it can be run. The owner's execute bit is needed to start it.
    void writeDecompressor(const char* script, const std::string& name = "Diet.exe") {
        std::ofstream(name) << script;
        fs::permissions(name, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }
    // A complete game folder, under the names given.
    void writeGameFolder(const std::string& diet = "Diet.exe", const std::string& archive = "Sprites.sqz",
                         const std::string& palettes = "Mok2.pal") {
        writeDecompressor(copyingDecompressor, diet);
        writeFileBytes(archive, patternSpriteData());
        writeFileBytes(palettes, patternPaletteFile());
    }
    ProgramResult runViewer(const std::string& keys,
                            std::vector<std::pair<std::string, std::string>> environment = {}) {
        return runViewerIn(scratch.path, keys, std::move(environment));
    }
    ScratchDir scratch;
};

TEST_F(EndToEnd, MissingOrEmptyRequiredFile) {
    struct Case {
        const char* file;
        bool empty;
    };
    const Case cases[] = {{"Diet.exe", false}, {"Sprites.sqz", false}, {"Mok2.pal", false},
                          {"Diet.exe", true},  {"Sprites.sqz", true},  {"Mok2.pal", true}};
    for (const Case& c : cases) {
        // Clears what the case before left, such as a log or data file, so that the checks for
        // absent files speak of this run alone.
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        writeGameFolder();
        fs::remove(c.file);
        // Opening and at once closing the stream leaves a file of zero bytes, which the viewer
        // must report just like a missing one.
        if (c.empty) std::ofstream{c.file};

        const ProgramResult result = runViewer("x");
        const std::string what = std::string(c.file) + (c.empty ? " empty" : " missing");
        EXPECT_EQ(result.standardOutput, std::string(banner) + "Can't find " + c.file + ".\n") << what;
        EXPECT_EQ(result.exitStatus, 1) << what;
        // Holds for both kinds of case: a missing file must not be created by the search for it,
        // and an empty one must be gone afterwards.
        EXPECT_FALSE(fs::exists(c.file)) << what;
        EXPECT_FALSE(fs::exists("decompressor.log")) << what << ": nothing may run";
        EXPECT_FALSE(fs::exists("Sprites.m2")) << what;
    }
}

TEST_F(EndToEnd, OnlyTheFirstMissingFileIsReportedAndLaterOnesAreNotCreated) {
    // Diet.exe and Mok2.pal are both absent, but the message may name only Diet.exe and the search
    // must stop there.
    writeFileBytes("Sprites.sqz", patternSpriteData());
    const ProgramResult result = runViewer("");
    EXPECT_EQ(result.standardOutput, std::string(banner) + "Can't find Diet.exe.\n");
    EXPECT_FALSE(fs::exists("Mok2.pal"));
    EXPECT_EQ(readFileBytes("Sprites.sqz"), patternSpriteData());
}

TEST_F(EndToEnd, DigitsChangeThePaletteAndEscDeletesTheDataFileAndKeepsTheInputs) {
    writeGameFolder();
    // Key by key: 3 picks palette 3, 7 replaces it before anything is dumped, d dumps with 7, 9
    // picks the next, D dumps with 9 and Esc ends the run. That is why there is no S000P3.bmp.
    const ProgramResult result = runViewer("37d9D\x1b");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    // Each dump carries the palette in use as its colour table.
    const std::vector<std::uint8_t> palettes = patternPaletteFile();
    for (const int palette : {7, 9}) {
        const std::vector<std::uint8_t> dump = readFileBytes("S000P" + std::to_string(palette) + ".bmp");
        // The 838 bytes are 54 of headers, 64 of colour table (16 entries of 4) and 720 of pixels.
        ASSERT_EQ(dump.size(), 838u) << "palette " << palette;
        // Bytes 54 to 117 of the dump are the colour table. Each palette takes 64 bytes in the
        // palette file, so palette 7 starts at byte 448 and palette 9 at 576.
        EXPECT_TRUE(std::equal(dump.begin() + 54, dump.begin() + 118, palettes.begin() + 64 * palette))
            << "palette " << palette;
    }
    EXPECT_FALSE(fs::exists("S000P3.bmp"));
    EXPECT_THAT(result.standardOutput, StartsWith(std::string(banner) + "unpacking\n"));
    EXPECT_TRUE(fs::exists("decompressor.log"));
    EXPECT_FALSE(fs::exists("Sprites.m2"));
    EXPECT_EQ(readFileBytes("Sprites.sqz"), patternSpriteData());
    EXPECT_EQ(readFileBytes("Mok2.pal"), patternPaletteFile());
    std::ifstream diet("Diet.exe");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(diet), {}), copyingDecompressor);
}

TEST_F(EndToEnd, UpperCaseNamesFromADosDiscAreAccepted) {
    writeGameFolder("DIET.EXE", "SPRITES.SQZ", "MOK2.PAL");
    const ProgramResult result = runViewer("d");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(fs::exists("decompressor.log"));
    // The dump shows the real data reached the screen: not all colour 0.
    const std::vector<std::uint8_t> dump = readFileBytes("S000P0.bmp");
    ASSERT_EQ(dump.size(), 838u);
    // Pixels start at byte 118, after the headers and the colour table. The table itself is left
    // out, since its colours would be nonzero without any sprite data.
    EXPECT_TRUE(std::any_of(dump.begin() + 118, dump.end(), [](auto b) { return b != 0; }));
}

TEST_F(EndToEnd, EndOfPipedKeysEndsNormallyAndKeepsTheDataFile) {
    writeGameFolder();
    const ProgramResult result = runViewer("5");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(readFileBytes("Sprites.m2"), patternSpriteData());
}

TEST_F(EndToEnd, ADecompressorThatMakesNothingStillBringsUpTheScreen) {
    writeGameFolder();
    // Overwrites the copying script that writeGameFolder has just put in Diet.exe, so this has to
    // come second.
    writeDecompressor(silentDecompressor);
    const ProgramResult result = runViewer("d\x1b");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<std::uint8_t> dump = readFileBytes("S000P0.bmp");
    ASSERT_EQ(dump.size(), 838u);
    // Without a data file the screen is still drawn and dumped, with colour 0 in every pixel.
    EXPECT_TRUE(std::all_of(dump.begin() + 118, dump.end(), [](auto b) { return b == 0; }));
    EXPECT_FALSE(fs::exists("Sprites.m2"));
}

TEST_F(EndToEnd, ComspecNamingAMissingProgramIsAnIllegalFunctionCall) {
    writeGameFolder();
    const ProgramResult result = runViewer("\x1b", {{"COMSPEC", "/no/such/COMMAND.COM"}});
    EXPECT_EQ(result.exitStatus, 1);
    // The expression must match the whole output, so nothing may follow the message. The address
    // is matched by its form alone, four hex digits on each side of the colon.
    EXPECT_THAT(result.standardOutput,
                MatchesRegex(std::string(banner) +
                             "\nIllegal function call in module MOK2DUMP at address [0-9A-F]{4}:[0-9A-F]{4}\n"));
    EXPECT_FALSE(fs::exists("decompressor.log"));
}

TEST_F(EndToEnd, ReadOnlyFilesAreNeitherDeletedNorOverwritten) {
    // A file nobody may write stands for DOS's read-only attribute, for root too.
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    writeGameFolder();
    fs::remove("Mok2.pal");
    std::ofstream{"Mok2.pal"};
    // The viewer deletes an empty input file before reporting it. Here the deletion is refused, so
    // the run ends with the access error in place of "Can't find".
    fs::permissions("Mok2.pal", readOnly);
    ProgramResult result = runViewer("x");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_THAT(result.standardOutput, HasSubstr("\nPath/File access error in module MOK2DUMP"));
    EXPECT_TRUE(fs::exists("Mok2.pal")) << "an empty read-only file cannot be deleted";

    // The read-only file cannot be counted on to open for writing, so a good one is made beside it
    // and renamed into its place. The new file brings its own permissions and is writable again.
    writeFileBytes("Mok2.pal.new", patternPaletteFile());
    fs::remove("Mok2.pal");
    fs::rename("Mok2.pal.new", "Mok2.pal");
    writeFileBytes("S000P0.bmp", {1, 2, 3});
    fs::permissions("S000P0.bmp", readOnly);
    // The dump goes to S000P0.bmp, which is read-only this time. The error is looked for on
    // standard error here, while the failure at start-up above appeared on standard output.
    result = runViewer("D");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_THAT(result.standardError, HasSubstr("Path/File access error"));
    EXPECT_EQ(readFileBytes("S000P0.bmp"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(EndToEnd, AnEmptyFileIsDeletedWithoutItsNonEmptyCaseTwin) {
    // DOS cannot hold both names; this host can, and only the file the name
    // opened may go.
    writeGameFolder();
    std::ofstream("DIET.EXE") << "not empty";
    fs::remove("Diet.exe");
    std::ofstream{"Diet.exe"};
    const ProgramResult result = runViewer("x");
    // The non-empty DIET.EXE must not be used instead: the empty file with the exact name decides
    // the result.
    EXPECT_EQ(result.standardOutput, std::string(banner) + "Can't find Diet.exe.\n");
    EXPECT_FALSE(fs::exists("Diet.exe"));
    EXPECT_TRUE(fs::exists("DIET.EXE"));
}

}  // namespace
