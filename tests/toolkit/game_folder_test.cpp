// Reading a game folder: the archive unpacked in memory, the unpacked data
// file when there is no archive, names in any case, short files, faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "dos/diet/diet_codec.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

// Checks readGameFolder by laying out small folders of sprite and palette files and comparing the
// GameFolder it returns with the bytes that went in. SetUp enters a scratch directory before a
// test body runs and TearDown leaves it, so relative names such as "Sprites.sqz" or "missing" land
// there. Archives are packed on the spot with diet::compressToFile, so the expected data is the
// same patternSpriteData that was compressed.
std::vector<std::string> folderListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string() + ":" + std::to_string(fs::file_size(entry.path())));
    }
    // directory_iterator gives entries in no fixed order, so two listings can be compared only
    // once they are sorted.
    std::sort(names.begin(), names.end());
    return names;
}

class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override { scratch = enterScratchDir(); }
    void TearDown() override { leaveScratchDir(scratch); }
    ScratchDir scratch;
};

TEST_F(GameFolderTest, TheArchiveIsUnpackedInMemoryAndTheFolderIsLeftAsItWas) {
    writeFileBytes("Sprites.sqz", diet::compressToFile(patternSpriteData()));
    writeFileBytes("Mok2.pal", patternPaletteFile());
    const std::vector<std::string> before = folderListing(".");
    const GameFolder game = readGameFolder(".");
    EXPECT_EQ(game.spriteData, patternSpriteData());
    EXPECT_EQ(std::memcmp(game.palettes.data(), patternPaletteFile().data(), paletteBankBytes), 0);
    EXPECT_EQ(game.spriteSource.filename(), "Sprites.sqz");
    EXPECT_EQ(folderListing("."), before) << "no Sprites.m2 made, nothing changed";
}

TEST_F(GameFolderTest, NamesMatchWithoutRegardToCase) {
    writeFileBytes("SPRITES.SQZ", diet::compressToFile(patternSpriteData()));
    writeFileBytes("mok2.PAL", patternPaletteFile());
    const GameFolder game = readGameFolder(scratch.path);
    EXPECT_EQ(game.spriteSource.filename(), "SPRITES.SQZ");
    EXPECT_EQ(game.paletteSource.filename(), "mok2.PAL");
    EXPECT_EQ(game.spriteData, patternSpriteData());
}

TEST_F(GameFolderTest, TheArchiveWinsOverAnUnpackedDataFileWhichServesWithoutOne) {
    writeFileBytes("Mok2.pal", patternPaletteFile());
    // A flat fill of 0x11 stands apart from the pattern data, so the result shows which of the two
    // sources was read.
    writeFileBytes("sprites.m2", std::vector<std::uint8_t>(spriteDataFileBytes, 0x11));
    EXPECT_EQ(readGameFolder(".").spriteData, std::vector<std::uint8_t>(spriteDataFileBytes, 0x11));
    writeFileBytes("Sprites.sqz", diet::compressToFile(patternSpriteData()));
    EXPECT_EQ(readGameFolder(".").spriteData, patternSpriteData());
}

TEST_F(GameFolderTest, ShortFilesReadAsZerosPastTheirEnd) {
    writeFileBytes("Sprites.m2", std::vector<std::uint8_t>(100, 0xFF));
    writeFileBytes("Mok2.pal", std::vector<std::uint8_t>(70, 0xFF));
    const GameFolder game = readGameFolder(".");
    // Sprite 0's block is 720 bytes: its first plane starts with 100 bytes of ones.
    const std::vector<std::uint8_t> first = spritePixels(game, 0);
    // Only the lowest bit of the colour number is set: the first plane gives the 1, and the later
    // planes lie past the file's 100 bytes and read as zero.
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first.back(), 0);
    const std::vector<std::uint8_t> last = spritePixels(game, lastSpriteIndex);
    EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](std::uint8_t p) { return p == 0; }));
    // A palette takes 16 entries of 4 bytes, so palettes[1] starts at byte 64 and its entry 1 at
    // byte 68. Blue is byte 68, green 69, and red, byte 70, is the first one past the 70-byte
    // file.
    EXPECT_EQ(game.palettes[1].entries[1].blue, 0xFF);  // byte 68
    EXPECT_EQ(game.palettes[1].entries[1].green, 0xFF);
    EXPECT_EQ(game.palettes[1].entries[1].red, 0);
    EXPECT_EQ(game.palettes[9].entries[15].red, 0);
}

// One way for a folder to be unreadable. make builds it under the name "missing", and the last two
// strings must both occur in the error's message. make is a plain function pointer, so the lambdas
// in the table can capture nothing.
struct FolderFault {
    const char* what;
    void (*make)();
    const char* namedInMessage;
    const char* reason;
};

TEST_F(GameFolderTest, FaultsNameTheFileAndTheReason) {
    const FolderFault faults[] = {
        {"no folder", [] {}, "missing", "no such folder"},
        {"a file for a folder", [] { writeFileBytes("missing", {1}); }, "missing", "not a folder"},
        {"no sprite data",
         [] {
             fs::create_directory("missing");
             writeFileBytes("missing/Mok2.pal", patternPaletteFile());
         },
         "Sprites.sqz", "no sprite archive"},
        {"no palette",
         [] {
             fs::create_directory("missing");
             writeFileBytes("missing/Sprites.m2", patternSpriteData());
         },
         "Mok2.pal", "no palette file"},
        {"a damaged archive",
         [] {
             fs::create_directory("missing");
             std::vector<std::uint8_t> archive = diet::compressToFile(patternSpriteData());
             archive[archive.size() / 2] ^= 0x40;
             writeFileBytes("missing/Sprites.sqz", archive);
             writeFileBytes("missing/Mok2.pal", patternPaletteFile());
         },
         "Sprites.sqz", "damaged archive"},
    };
    for (const FolderFault& fault : faults) {
        // Clears what the case before left, be it a file or a folder; the file made by the second
        // case would otherwise block create_directory in the third. Removing a name that does not
        // exist is no error, which the first round relies on.
        fs::remove_all("missing");
        fault.make();
        try {
            readGameFolder("missing");
            ADD_FAILURE() << fault.what << ": no error";
        } catch (const ToolError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(fault.namedInMessage), std::string::npos) << fault.what << ": " << message;
            EXPECT_NE(message.find(fault.reason), std::string::npos) << fault.what << ": " << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << fault.what;
        }
    }
}

}  // namespace
