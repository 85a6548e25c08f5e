// import DIR: the sprite files of a folder, as export wrote them. The default
// export gives every sprite in ten palettes; an import takes one of them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Runs export and import against the fixture's game folder and checks the exit status, the
// messages and the bytes left behind. Sprites are exported first, a small Python script changes a
// pixel where an edit is needed, and the files are then given to import. A snapshot taken before
// an import that must write nothing is compared with the folder afterwards. Paths such as edit and
// p3 are relative, so they lie beside the game folder.
class ImportFolder : public GameFolderTest {};

TEST_F(ImportFolder, SeveralPalettesOfOneSpriteAreNamedOnceAndPaletteChoosesTheFilesTaken) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "edit", "--sprites", "40-44"}).exitStatus, 0);
    const FolderSnapshot before = snapshot(gameFolder);
    const ProgramResult ambiguous = toolkit({"import", "-C", "game", "edit"});
    EXPECT_EQ(ambiguous.exitStatus, 1);
    // Sprites 40 to 44 in ten palettes are 50 files, yet the whole error text is one line for the
    // folder and one for the refusal.
    EXPECT_EQ(ambiguous.standardError,
              "edit: 5 sprites come in palettes 0, 1, 2, 3, 4, 5, 6, 7, 8 and 9; take one with --palette N\n"
              "mok2dump: import refused (1 problem); nothing was written\n");
    EXPECT_EQ(snapshot(gameFolder), before);

    // Adding 1 modulo 16 changes the pixel whatever it was (15 becomes 0) and keeps it in 0 to 15.
    // The load call reads the picture before save writes to the same path.
    const ProgramResult edited = python(
        "from PIL import Image\n"
        "im = Image.open('edit/S042P3.png')\n"
        "im.load()\n"
        "new = (im.getpixel((2, 1)) + 1) % 16\n"
        "im.putpixel((2, 1), new)\n"
        "im.save('edit/S042P3.png')\n");
    ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    // The other nine copies of sprite 42 still hold the old pixels; only palette 3's are taken.
    const ProgramResult imported = toolkit({"import", "-C", "game", "--palette", "3", "edit/"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    // The folder also holds palette 3 files of sprites 40, 41, 43 and 44; being unchanged, they
    // are not counted.
    EXPECT_THAT(imported.standardOutput, HasSubstr("imported 1 sprite: 42"));
}

// An export rewritten with its own bytes (tar, rsync, git checkout, an
// editor's "save all") gives its sprite as the archive has it: no edit, so no
// conflict with the copy that is one, wherever it comes among the files.
TEST_F(ImportFolder, AnUnchangedCopyBesideAnEditIsNoConflictAndTwoDifferentEditsAre) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "edit", "--sprites", "42"}).exitStatus, 0);
    // Prints the new pixel so the test can compare it with the archive later. A step that is a
    // multiple of 16 would leave the pixel as it was.
    const auto editPixel = [](const std::string& file, int x, int y, int by) {
        return python(
            "from PIL import Image\n"
            "im = Image.open('" +
            file +
            "')\n"
            "im.load()\n"
            "new = (im.getpixel((" +
            std::to_string(x) + ", " + std::to_string(y) + ")) + " + std::to_string(by) +
            ") % 16\n"
            "im.putpixel((" +
            std::to_string(x) + ", " + std::to_string(y) +
            "), new)\n"
            "im.save('" +
            file +
            "')\n"
            "print(new)\n");
    };
    // Must be read before the import, which replaces this value in the archive.
    const int oldPixel = archivedPixel(42, 2, 1);
    const ProgramResult edited = editPixel("edit/S042P3.png", 2, 1, 1);
    ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    const FolderSnapshot before = snapshot(gameFolder);

    // Two edits that differ still conflict, with nothing written.
    fs::copy_file("edit/S042P7.png", "S042P7.png");
    // Palette 3's copy differs at (2, 1) and this one at (3, 1), so each is an edit and they
    // disagree. The unchanged file was set aside first because the script saves over it.
    ASSERT_EQ(editPixel("edit/S042P7.png", 3, 1, 2).exitStatus, 0);
    const ProgramResult twoEdits = toolkit({"import", "-C", "game", "edit/S042P3.png", "edit/S042P7.png"});
    EXPECT_EQ(twoEdits.exitStatus, 1);
    EXPECT_THAT(twoEdits.standardError,
                HasSubstr("edit/S042P7.png: sprite 42 differs from edit/S042P3.png, which also gives it"));
    EXPECT_EQ(snapshot(gameFolder), before);
    // Renaming over the edited file replaces it, so palette 7's copy is as exported again.
    fs::rename("S042P7.png", "edit/S042P7.png");

    // The edit stands between two unchanged copies, so taking simply the first or the last file
    // would fail here.
    const ProgramResult imported =
        toolkit({"import", "-C", "game", "edit/S042P5.png", "edit/S042P3.png", "edit/S042P7.png"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_THAT(imported.standardOutput, HasSubstr("imported 1 sprite: 42"));
    // Without this, an edit that changed nothing would let the next check pass even if the import
    // did nothing.
    EXPECT_NE(oldPixel, std::stoi(edited.standardOutput));
    EXPECT_EQ(archivedPixel(42, 2, 1), std::stoi(edited.standardOutput));
    const FolderSnapshot after = snapshot(gameFolder);
    EXPECT_EQ(after.at("Mok2.pal"), before.at("Mok2.pal"));
    EXPECT_EQ(after.at("Diet.exe"), before.at("Diet.exe"));
    EXPECT_EQ(after.at("Sprites.sqz.orig"), before.at("Sprites.sqz"));
}

TEST_F(ImportFolder, AFolderOfOnePaletteIsTakenAsItsNamesSayAndOneWithNothingToTakeIsNamed) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "p3", "--palette", "3", "--sprites", "40-44"}).exitStatus, 0);
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "bmp", "--format", "bmp", "--palette", "3", "--sprites", "7"})
                  .exitStatus,
              0);
    // Only the name loses its palette; the picture stays as exported, so with --palette 3 it still
    // changes nothing.
    fs::rename("bmp/S007P3.bmp", "bmp/S007.bmp");
    fs::create_directory("empty");
    writeFileBytes("empty/notes.txt", {'h', 'i'});
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    } cases[] = {
        {{"p3"}, 0, "nothing would change"},
        {{"--palette", "3", "p3", "bmp"}, 0, "nothing would change"},
        {{"--palette", "5", "p3"}, 1, "p3: nothing in palette 5; the names give palette 3"},
        {{"bmp"}, 1, "bmp/S007.bmp: the name gives no palette (S042P3.png); say which with --palette N"},
        {{"empty"}, 1, "empty: no sprite files in the folder (S042P3.png, S042.bmp, as export writes them)"},
    };
    const FolderSnapshot before = snapshot(gameFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Every row is a dry run, so the rows can share one folder and one snapshot.
        std::vector<std::string> arguments{"import", "-C", "game", "--dry-run"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = toolkit(arguments);
        EXPECT_EQ(result.exitStatus, c.status);
        // Both streams are joined, so a row need not say which of them carries its text.
        EXPECT_THAT(result.standardOutput + result.standardError, HasSubstr(c.says));
        EXPECT_EQ(snapshot(gameFolder), before);
    }
}

}  // namespace
