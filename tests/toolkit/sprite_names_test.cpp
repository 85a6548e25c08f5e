// Sprites by name through the real program: where the names file is found,
// how its faults are told, and the names in what the commands write and show.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;

namespace {

// The tests put a names file in the game folder or pass one with --names, run a command through
// toolkit(), and compare its exit status, its output and the files it leaves. Both sides use
// relative paths such as "out" and "game", so the test and the program must share one working
// directory. Steps inside a test build on each other: an export makes the pictures, editOnePixel
// changes them, and only then has an import, a diff or a history something to report. Exit
// statuses are mostly asserted before output is read, so a failed run shows its own error text
// rather than a confusing mismatch.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A directory iterator gives entries in no set order, so the names are sorted before they are
// compared with the ordered lists in the tests. A missing folder throws, which is why callers
// assert that the export succeeded first.
std::vector<std::string> fileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

using SpriteNamesTest = GameFolderTest;

// Both files define the same name, "mine", but for different sprites: 5-6 in the game folder's
// file and 7-8 in mine.txt. The numbers in the exported file names therefore tell which file was
// read.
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
        // Pictures left by the case before would otherwise show up in this case's listing.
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
        // Removed so that the next case sees only its own file: names.txt must not sit beside
        // NAMES.TXT, and the last case needs a game folder with no names file.
        if (!c.inGame.empty()) {
            fs::remove(gameFolder / c.inGame);
        }
    }
}

TEST_F(SpriteNamesTest, AFaultyNamesFileIsOneLineNamingTheFileAndNothingIsWritten) {
    const fs::path names = gameFolder / "names.txt";
    // Opening a FIFO for reading normally blocks until a writer comes, and this one has none, so
    // the program has to tell what it is without waiting on it.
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
        // No names file here defines "shield", so even a file that loads cannot lead to an export.
        // In the --names cases the game folder's own file is valid, so an error about the option's
        // file shows that there is no falling back to the other.
        std::vector<std::string> arguments = {"export", "-C", "game", "-o", "out", "--sprites", "shield"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = toolkit(arguments);
        EXPECT_NE(result.exitStatus, 0) << c.message;
        EXPECT_NE(result.standardError.find(c.message), std::string::npos) << result.standardError;
        // A single newline means a single line, with no second message following from the first.
        EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
            << result.standardError;
        // The first case puts a raw escape character in the names file. It may reach the terminal
        // only spelled out as \x1B, never as the byte itself.
        EXPECT_EQ(result.standardError.find('\x1b'), std::string::npos);
        EXPECT_FALSE(fs::exists("out")) << c.message;
    }
}

// Covers the three kinds of entry. A range with a name numbers its sprites from 1, so 120-122
// become knight-walk-1 to knight-walk-3; a single sprite keeps its name bare; and 200-201 have a
// tag but no name.
const char* const knightNames =
    "# the knight\n120-122 knight-walk #knight #walk\n123 knight-fall #knight\n200-201 #fire\n";

// The line of the listing that starts with the sprite's number.
std::string listedRow(const std::string& listing, int sprite) {
    const std::string number = std::to_string(sprite);
    // Numbers are right-aligned to six columns, so 121 is sought as a newline, three spaces and
    // "121 ". The newline ties the match to the start of a row, so the same digits in another
    // column do not count. Numbers of up to six digits are expected.
    const std::string start = "\n" + std::string(6 - number.size(), ' ') + number + " ";
    const std::size_t at = listing.find(start);
    // Skips the newline that was matched and stops before the next one. With at = 40 and the next
    // newline at 70, it takes 29 characters from 41. An unlisted sprite gives an empty string.
    return at == std::string::npos ? "" : listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
}

TEST_F(SpriteNamesTest, ListShowsNamesAndTagsOnlyWithANamesFile) {
    // Run before names.txt exists, to serve as the base for the comparison below.
    const ProgramResult plain = toolkit({"list", "-C", "game"});
    ASSERT_EQ(plain.exitStatus, 0) << plain.standardError;
    EXPECT_TRUE(plain.standardOutput.starts_with("sprite width height  offset bytes\n"));

    writeText(gameFolder / "names.txt", knightNames);
    const ProgramResult named = toolkit({"list", "-C", "game"});
    ASSERT_EQ(named.exitStatus, 0) << named.standardError;
    EXPECT_TRUE(named.standardOutput.starts_with("sprite width height  offset bytes name tags\n"));
    // Cuts the length of the plain row off the named one, so what remains is exactly what the
    // names file added to the row.
    EXPECT_EQ(listedRow(named.standardOutput, 121).substr(listedRow(plain.standardOutput, 121).size()),
              " knight-walk-2 #knight #walk");
    EXPECT_TRUE(listedRow(named.standardOutput, 123).ends_with(" knight-fall #knight"));
    // A dash holds the name's place, so a tag is not taken for a name.
    EXPECT_TRUE(listedRow(named.standardOutput, 200).ends_with(" - #fire"));
    EXPECT_TRUE(listedRow(named.standardOutput, 5).ends_with(" -"));

    const ProgramResult json = toolkit({"list", "-C", "game", "--json"});
    ASSERT_EQ(json.exitStatus, 0) << json.standardError;
    const nlohmann::json rows = nlohmann::json::parse(json.standardOutput);
    EXPECT_EQ(rows[121]["name"], "knight-walk-2");
    EXPECT_EQ(rows[121]["tags"], nlohmann::json({"knight", "walk"}));
    // JSON has null where the text listing has a dash, while a sprite without tags still gets an
    // array, an empty one.
    EXPECT_TRUE(rows[200]["name"].is_null());
    EXPECT_EQ(rows[200]["tags"], nlohmann::json({"fire"}));
    EXPECT_EQ(rows[5]["tags"], nlohmann::json::array());
}

TEST_F(SpriteNamesTest, NamedExportsImportBackAndACopyUnderAnotherNameIsPassedOver) {
    writeText(gameFolder / "names.txt", knightNames);
    // The tag selects 120-123. Sprite 5 has no name, so even with --named its file is plain
    // S005P3.png.
    const ProgramResult exported =
        toolkit({"export", "-C", "game", "-o", "out", "--palette", "3", "--sprites", "#knight,5", "--named"});
    ASSERT_EQ(exported.exitStatus, 0) << exported.standardError;
    EXPECT_EQ(fileNames("out"),
              (std::vector<std::string>{"S005P3.png", "S120P3-knight-walk-1.png", "S121P3-knight-walk-2.png",
                                        "S122P3-knight-walk-3.png", "S123P3-knight-fall.png"}));
    // One pixel of knight-walk-2 painted in the next colour, as an editor saves it.
    const ProgramResult painted = editOnePixel("out/S121P3-knight-walk-2.png");
    ASSERT_EQ(painted.exitStatus, 0) << painted.standardError;
    fs::copy_file("out/S121P3-knight-walk-2.png", "out/S121P3-old.png");

    // The whole output is compared, so the unpainted files and the copy named "old" must add no
    // line. A dry run also leaves the painted pixel still to be imported at the end.
    const ProgramResult dry = toolkit({"import", "-C", "game", "--dry-run", "out"});
    ASSERT_EQ(dry.exitStatus, 0) << dry.standardError;
    EXPECT_EQ(dry.standardOutput, "sprite 121 knight-walk-2 (out/S121P3-knight-walk-2.png): 1 pixel would change\n");

    // The same copy that is passed over inside a folder is an error when it is given by itself.
    const ProgramResult copy = toolkit({"import", "-C", "game", "out/S121P3-old.png"});
    EXPECT_EQ(copy.exitStatus, 1);
    EXPECT_NE(copy.standardError.find(
                  "out/S121P3-old.png: the name 'old' is not sprite 121's: game/names.txt calls it knight-walk-2"),
              std::string::npos)
        << copy.standardError;
    const ProgramResult noNames = toolkit({"import", "-C", "game", "--names", "none.txt", "out"});
    EXPECT_NE(noNames.exitStatus, 0);
    EXPECT_NE(noNames.standardError.find("none.txt: No such file or directory"), std::string::npos);
    // Named files, and an import that reads another names file than the export did.
    writeText("other-names.txt", "5 sword\n");
    // A folder with just this one file: once it is passed over nothing is left to import, and the
    // run fails with the reason.
    fs::create_directory("named");
    fs::copy_file("out/S121P3-knight-walk-2.png", "named/S121P3-knight-walk-2.png");
    const ProgramResult otherNames = toolkit({"import", "-C", "game", "--names", "other-names.txt", "named"});
    EXPECT_EQ(otherNames.exitStatus, 1);
    EXPECT_NE(otherNames.standardError.find(
                  "named: no sprite files in the folder (S042P3.png, S042.bmp, as export writes them); passed over "
                  "for its name: S121P3-knight-walk-2.png: the name 'knight-walk-2' is not sprite 121's: "
                  "other-names.txt gives it none"),
              std::string::npos)
        << otherNames.standardError;

    const ProgramResult imported = toolkit({"import", "-C", "game", "out"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_TRUE(imported.standardOutput.ends_with("imported 1 sprite: 121 (knight-walk-2)\n"))
        << imported.standardOutput;
}

TEST_F(SpriteNamesTest, TheImportReportNamesWholeRunsByTheirNames) {
    writeText(gameFolder / "names.txt", knightNames);
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--palette", "0", "--sprites", "118-123"}).exitStatus, 0);
    for (int sprite = 118; sprite <= 123; ++sprite) {
        ASSERT_EQ(editOnePixel("out/S" + std::to_string(sprite) + "P0.png").exitStatus, 0);
    }
    // Without 122 the range 120-122 is incomplete, so its sprites are named one by one. Sprites
    // 118 and 119 count among the five but have no name to show.
    fs::remove("out/S122P0.png");
    const ProgramResult imported = toolkit({"import", "-C", "game", "out"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_TRUE(imported.standardOutput.ends_with(
        "imported 5 sprites: 118-121,123 (knight-walk-1, knight-walk-2, knight-fall)\n"))
        << imported.standardOutput;

    fs::remove_all("out");
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--palette", "0", "--sprites", "knight-walk"}).exitStatus,
              0);
    for (int sprite = 120; sprite <= 122; ++sprite) {
        // All three files must differ from the archive, which already holds the first round's
        // edits of 120 and 121. With the range complete, the report gives the bare name once.
        ASSERT_EQ(editOnePixel("out/S" + std::to_string(sprite) + "P0.png", {.x = 1}).exitStatus, 0);
    }
    const ProgramResult whole = toolkit({"import", "-C", "game", "out"});
    ASSERT_EQ(whole.exitStatus, 0) << whole.standardError;
    EXPECT_TRUE(whole.standardOutput.ends_with("imported 3 sprites: 120-122 (knight-walk)\n")) << whole.standardOutput;
}

TEST_F(SpriteNamesTest, TheAtlasFramesAndTilesetTilesCarryTheNames) {
    writeText(gameFolder / "names.txt", knightNames);
    const ProgramResult made = toolkit({"sheet", "-C", "game", "-o", "sheet.png", "--sprites", "119-123", "--grid",
                                        "--cell", "64x64", "--tileset", "sheet.tsx"});
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    const std::vector<std::uint8_t> atlasBytes = readFileBytes("sheet.json");
    const nlohmann::json atlas = nlohmann::json::parse(atlasBytes.begin(), atlasBytes.end());
    // An unnamed sprite has no "name" key at all, rather than a null one.
    EXPECT_FALSE(atlas["frames"]["S119"].contains("name"));
    EXPECT_EQ(atlas["frames"]["S120"]["name"], "knight-walk-1");
    EXPECT_EQ(atlas["frames"]["S123"]["name"], "knight-fall");
    const std::vector<std::uint8_t> tilesetBytes = readFileBytes("sheet.tsx");
    const std::string tileset(tilesetBytes.begin(), tilesetBytes.end());
    EXPECT_NE(tileset.find(" <tile id=\"1\">\n  <properties>\n   <property name=\"name\" value=\"knight-walk-1\"/>\n"
                           "   <property name=\"sprite\" type=\"int\" value=\"120\"/>"),
              std::string::npos)
        << tileset;
    // Tile ids count from 0 at sprite 119, the first on the sheet. Its property list opens with
    // "sprite", so no name was written for it.
    EXPECT_NE(tileset.find(" <tile id=\"0\">\n  <properties>\n   <property name=\"sprite\""), std::string::npos);
    // The atlas and the tileset with their names read back as the sheet they describe.
    for (const char* described : {"sheet.json", "sheet.tsx"}) {
        const ProgramResult back = toolkit({"import", "-C", "game", "--dry-run", "--sheet", described});
        ASSERT_EQ(back.exitStatus, 0) << described << ' ' << back.standardError;
        EXPECT_EQ(back.standardOutput, "nothing would change\n") << described;
    }
}

TEST_F(SpriteNamesTest, DiffAndHistoryNameTheSpritesTheyList) {
    writeText(gameFolder / "names.txt", knightNames);
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--palette", "0", "--sprites", "knight-walk-2"}).exitStatus,
              0);
    ASSERT_EQ(editOnePixel("out/S121P0.png").exitStatus, 0);
    ASSERT_EQ(toolkit({"import", "-C", "game", "out/S121P0.png"}).exitStatus, 0);

    const ProgramResult diff = toolkit({"diff", "-C", "game", "--orig"});
    // Status 1 is the expected result here: it goes with differences having been found.
    EXPECT_EQ(diff.exitStatus, 1) << diff.standardError;
    EXPECT_NE(diff.standardOutput.find("\nsprite 121 knight-walk-2: 1 pixel in "), std::string::npos)
        << diff.standardOutput;
    const nlohmann::json diffJson =
        nlohmann::json::parse(toolkit({"diff", "-C", "game", "--orig", "--json"}).standardOutput);
    EXPECT_EQ(diffJson["sprites"][0]["name"], "knight-walk-2");

    const ProgramResult history = toolkit({"history", "-C", "game"});
    ASSERT_EQ(history.exitStatus, 0) << history.standardError;
    EXPECT_NE(history.standardOutput.find("  import          1 sprite (1 pixel): 121 (knight-walk-2)\n"),
              std::string::npos)
        << history.standardOutput;
    const nlohmann::json historyJson =
        nlohmann::json::parse(toolkit({"history", "-C", "game", "--json"}).standardOutput);
    EXPECT_EQ(historyJson["steps"][0]["sprites"], nlohmann::json::array({121}));
    EXPECT_EQ(historyJson["steps"][0]["names"], nlohmann::json::array({"knight-walk-2"}));

    // The names are the names file's as it is now; without one, the numbers alone.
    fs::remove(gameFolder / "names.txt");
    EXPECT_NE(toolkit({"history", "-C", "game"}).standardOutput.find("1 sprite (1 pixel): 121\n"), std::string::npos);
    EXPECT_NE(toolkit({"diff", "-C", "game", "--orig"}).standardOutput.find("\nsprite 121: 1 pixel in "),
              std::string::npos);
    // An undo changes the same sprite back, and its step says so.
    ASSERT_EQ(toolkit({"undo", "-C", "game"}).exitStatus, 0);
    const std::string undone = toolkit({"history", "-C", "game"}).standardOutput;
    // Asserted because the next search starts from this position.
    ASSERT_NE(undone.find("\n   2  "), std::string::npos) << undone;
    // The import's entry has the same text, so a search from the top could match that one instead
    // of the undo's.
    EXPECT_NE(undone.find("1 sprite (1 pixel): 121\n", undone.find("\n   2  ")), std::string::npos) << undone;
}

}  // namespace
