// Sprites by name through the real program: where the names file is found,
// how its faults are told, and the names in what the commands write and show.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> fileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

using SpriteNamesTest = GameFolderTest;

TEST_F(SpriteNamesTest, TheNamesFileIsTheOptionsElseTheGameFoldersInAnyCase) {
    writeText("mine.txt", "7-8 mine\n");
    const struct {
        std::string inGame;  // the game folder's names file, if any
        std::vector<std::string> names;
        std::vector<std::string> expected;
    } cases[] = {
        {"names.txt", {}, {"S005P0.png", "S006P0.png"}},
        {"NAMES.TXT", {}, {"S005P0.png", "S006P0.png"}},
        {"names.txt", {"--names", "mine.txt"}, {"S007P0.png", "S008P0.png"}},
        {"", {"--names", "mine.txt"}, {"S007P0.png", "S008P0.png"}},
    };
    for (const auto& c : cases) {
        fs::remove_all("out");
        if (!c.inGame.empty()) {
            writeText(gameFolder / c.inGame, "5-6 mine\n");
        }
        std::vector<std::string> arguments = {"export",    "-C", "game",      "-o",  "out",
                                              "--palette", "0",  "--sprites", "mine"};
        arguments.insert(arguments.end(), c.names.begin(), c.names.end());
        const ProgramResult result = toolkit(arguments);
        ASSERT_EQ(result.exitStatus, 0) << c.inGame << ' ' << result.standardError;
        EXPECT_EQ(fileNames("out"), c.expected) << c.inGame;
        if (!c.inGame.empty()) {
            fs::remove(gameFolder / c.inGame);
        }
    }
}

TEST_F(SpriteNamesTest, AFaultyNamesFileIsOneLineNamingTheFileAndNothingIsWritten) {
    const fs::path names = gameFolder / "names.txt";
    ASSERT_EQ(::mkfifo("fifo.txt", 0600), 0);
    const struct {
        std::string text;  // written to the game folder's names.txt
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"5 sword\n\n7 \x1b]0;owned\x07\n", {}, "game/names.txt line 3: '\\x1B]0;owned\\x07' is not a name"},
        {"5 sword\n5 blade\n", {}, "game/names.txt line 2: sprite 5 is named on line 1 already"},
        {"5 sword\n", {"--names", "missing.txt"}, "missing.txt: No such file or directory"},
        {"5 sword\n", {"--names", "fifo.txt"}, "fifo.txt: not a regular file but a FIFO"},
        {"5 sword\n", {"--names", "game"}, "game: Is a directory"},
        {std::string(2 << 20, '#'), {}, "game/names.txt: 2097152 bytes, more than the 1048576"},
        {"5 sword\n",
         {},
         "--sprites: 'shield' is not a sprite number, a range A-B, or a name or #tag in game/names.txt"},
    };
    for (const auto& c : cases) {
        writeText(names, c.text);
        std::vector<std::string> arguments = {"export", "-C", "game", "-o", "out", "--sprites", "shield"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = toolkit(arguments);
        EXPECT_NE(result.exitStatus, 0) << c.message;
        EXPECT_NE(result.standardError.find(c.message), std::string::npos) << result.standardError;
        EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
            << result.standardError;
        EXPECT_EQ(result.standardError.find('\x1b'), std::string::npos);
        EXPECT_FALSE(fs::exists("out")) << c.message;
    }
}

}  // namespace
