// The edit round trip as a modder makes it: export, change a pixel with
// another program, import, and the archive, the data file and the viewer
// (started afresh, or already running, which draws it again at once) all
// carry the change.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "dos/diet/diet_codec.h"
#include "sprites/catalogue.h"
#include "support/running_program.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// The edited position and dumpBytes both rest on this sprite's size, so another sprite means
// changing them together.
constexpr int editedSprite = 42;  // 32 x 14
constexpr int editedX = 5;
constexpr int editedY = 5;
// Two pixels share a byte: 32 x 14 / 2 = 224, and with the 118 bytes ahead of them a dump is 342
// bytes. A row of 32 pixels is 16 bytes, a multiple of 4, so the BMP needs no padding.
constexpr std::uintmax_t dumpBytes = 118 + 32 * 14 / 2;
constexpr int viewerSeconds = 20;

// From sprite 0 in palette 0 to sprite 42 in palette 3, as a terminal sends the keys.
const std::string pageDown = "\x1b[6~";
const std::string right = "\x1b[C";
const std::string left = "\x1b[D";
// Key 3 picks the palette, then four pages of ten and two single steps make 42. This holds only
// for a viewer just started at sprite 0.
const std::string toSprite42InPalette3 = "3" + pageDown + pageDown + pageDown + pageDown + right + right;

SpriteEntry entryOf(int sprite) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    return catalogue[std::size_t(sprite)];
}

// The sprite's bytes run from its offset up to, but not including, offset plus byte count. The
// data must reach at least that far, as nothing is checked here.
std::vector<std::uint8_t> blockOf(const std::vector<std::uint8_t>& data, int sprite) {
    const SpriteEntry entry = entryOf(sprite);
    return {data.begin() + entry.offset, data.begin() + entry.offset + spriteByteCount(entry)};
}

// Helpers to edit one pixel, compare sprite data before and after, and drive the viewer by typed
// keys. Data is compared pixel by pixel through the catalogue's entry for sprite 42, and the
// viewer is judged by the BMP it dumps when D is typed.
class ImportEndToEnd : public GameFolderTest {
protected:
    // Pillow sets one pixel of the PNG to the next colour number; gives the new one.
    int editWithPillow(const fs::path& png) {
        // Adding 1 modulo 16 always gives a different number that is still valid: 4 becomes 5, and
        // 15 becomes 0. The picture is saved over itself, so a second call moves the same pixel
        // one colour further.
        std::ostringstream script;
        script << "from PIL import Image\n"
               << "im = Image.open('" << png.string() << "')\n"
               << "im.load()\n"
               << "new = (im.getpixel((" << editedX << ", " << editedY << ")) + 1) % 16\n"
               << "im.putpixel((" << editedX << ", " << editedY << "), new)\n"
               << "im.save('" << png.string() << "')\n"
               << "print(new)\n";
        const ProgramResult edited = python(script.str());
        EXPECT_EQ(edited.exitStatus, 0) << edited.standardError;
        return std::stoi(edited.standardOutput);
    }

    // The old data with only the edited pixel of sprite 42 changed, as the plane layout says.
    static void expectOnlyTheEditedPixelChanged(const std::vector<std::uint8_t>& before,
                                                const std::vector<std::uint8_t>& after, int newColour) {
        // Fatal, because the loops below index both vectors by the size of the first.
        ASSERT_EQ(after.size(), before.size());
        const SpriteEntry entry = entryOf(editedSprite);
        for (std::size_t i = 0; i < before.size(); ++i) {
            const bool inSprite =
                i >= std::size_t(entry.offset) && i < std::size_t(entry.offset + spriteByteCount(entry));
            // Stops at the first stray byte: data shifted by one would otherwise report nearly
            // every byte of the file.
            if (!inSprite && before[i] != after[i]) {
                ADD_FAILURE() << "byte " << i << " outside sprite 42 changed";
                return;
            }
        }
        const std::vector<std::uint8_t> oldBlock = blockOf(before, editedSprite);
        const std::vector<std::uint8_t> newBlock = blockOf(after, editedSprite);
        for (int y = 0; y < entry.height; ++y) {
            for (int x = 0; x < entry.width; ++x) {
                const bool edited = x == editedX && y == editedY;
                EXPECT_EQ(blockPixel(newBlock, entry.width, entry.height, x, y),
                          edited ? newColour : blockPixel(oldBlock, entry.width, entry.height, x, y))
                    << "pixel " << x << ", " << y;
            }
        }
    }

    // The pixels of a dump of sprite 42 against the sprite's block.
    static void expectDumpShows(const std::vector<std::uint8_t>& dump, const std::vector<std::uint8_t>& block) {
        // Fatal, since dumpPixel reads at positions that a short dump would not have.
        ASSERT_EQ(dump.size(), dumpBytes);
        const SpriteEntry entry = entryOf(editedSprite);
        for (int y = 0; y < entry.height; ++y) {
            for (int x = 0; x < entry.width; ++x) {
                EXPECT_EQ(dumpPixel(dump, entry.width, entry.height, x, y),
                          blockPixel(block, entry.width, entry.height, x, y))
                    << "pixel " << x << ", " << y;
            }
        }
    }

    // Run inside the game folder with no arguments, so the viewer finds its data there and leaves
    // its dumps there, where dumpAfter looks for them.
    static RunningProgram startViewer() {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.workingDir = gameFolder;
        return startOnTerminal(run, "viewer");
    }

    // Types the keys, then D, and gives the dump of sprite 42 in palette 3.
    static std::vector<std::uint8_t> dumpAfter(RunningProgram& viewer, const std::string& keys) {
        const fs::path dump = gameFolder / "S042P3.bmp";
        // An earlier dump has the same name and size, and would satisfy the wait below before the
        // new one is written.
        fs::remove(dump);
        typeAt(viewer, keys + "D");
        // Waits for the full size and not just for the file to exist, so a half-written dump is
        // not read.
        EXPECT_TRUE(waitForFileSize(dump, dumpBytes, viewerSeconds)) << "no dump of sprite 42";
        return readFileBytes(dump);
    }
};

TEST_F(ImportEndToEnd, EveryExportedPictureComesBackUnchangedAndOnePixelEditedReachesArchiveAndViewer) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out"}).exitStatus, 0);
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "dumps", "--format", "bmp", "--palette", "3"}).exitStatus, 0);
    // Serves twice: to show that unedited pictures leave the folder alone, and later as the source
    // of the old archive, whose bytes are compared with Sprites.sqz.orig.
    const FolderSnapshot before = snapshot(gameFolder);
    for (const char* folder : {"out", "dumps"}) {
        std::vector<std::string> arguments{"import", "-C", "game"};
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            arguments.push_back(entry.path().string());
        }
        // The first three arguments are the command itself; the rest are files.
        SCOPED_TRACE(std::string(folder) + ": " + std::to_string(arguments.size() - 3) + " files");
        const ProgramResult unchanged = toolkit(arguments);
        EXPECT_EQ(unchanged.exitStatus, 0) << unchanged.standardError;
        EXPECT_THAT(unchanged.standardOutput, HasSubstr("nothing changed"));
        EXPECT_EQ(snapshot(gameFolder), before);
    }

    const int newColour = editWithPillow("out/S042P3.png");
    const ProgramResult imported = toolkit({"import", "-C", "game", "out/S042P3.png"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_THAT(imported.standardOutput, HasSubstr("imported 1 sprite: 42"));
    // Unpacked from the snapshot, because the archive on disk has already been replaced.
    const std::vector<std::uint8_t> oldData = diet::decompressFile(before.at("Sprites.sqz"));
    const std::vector<std::uint8_t> newData = unpackedSpriteData();
    expectOnlyTheEditedPixelChanged(oldData, newData, newColour);
    // The copy kept is the packed file byte for byte, not merely the same sprites packed again.
    EXPECT_EQ(readFileBytes(gameFolder / "Sprites.sqz.orig"), before.at("Sprites.sqz"));
    EXPECT_EQ(readFileBytes(gameFolder / "Mok2.pal"), before.at("Mok2.pal"));
    EXPECT_FALSE(fs::exists(gameFolder / "Sprites.m2")) << "an archive-only folder stays one";

    // Started after the import, so the only way the new pixel can reach the screen is through the
    // files.
    RunningProgram viewer = startViewer();
    const std::vector<std::uint8_t> dump = dumpAfter(viewer, toSprite42InPalette3);
    typeAt(viewer, "\x1b");
    const ProgramResult ended = finishProgram(viewer, viewerSeconds);
    EXPECT_EQ(ended.exitStatus, 0) << ended.standardOutput << ended.standardError;
    expectDumpShows(dump, blockOf(newData, editedSprite));
}

// Without a window too: the sprite on show is drawn again from the new data
// with no key to move, and D then dumps the new pixels; and again after an undo.
TEST_F(ImportEndToEnd, AViewerAlreadyRunningDrawsTheImportedSpriteAgainAtOnceAndTheUndoneOne) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--sprites", "42", "--palette", "3"}).exitStatus, 0);
    const int newColour = editWithPillow("out/S042P3.png");
    // Read before the import, as the reference for both the edit and the undo.
    const std::vector<std::uint8_t> oldData = unpackedSpriteData();

    RunningProgram viewer = startViewer();
    // Also brings the viewer to sprite 42 and proves it showed the old pixels, so the later dump
    // can only differ by a redraw.
    expectDumpShows(dumpAfter(viewer, toSprite42InPalette3), blockOf(oldData, editedSprite));
    ASSERT_TRUE(fs::exists(gameFolder / "Sprites.m2")) << "the viewer unpacks beside the archive";

    const ProgramResult imported = toolkit({"import", "-C", "game", "out/S042P3.png"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    const std::vector<std::uint8_t> newData = unpackedSpriteData();
    expectOnlyTheEditedPixelChanged(oldData, newData, newColour);
    EXPECT_EQ(readFileBytes(gameFolder / "Sprites.m2"), newData) << "the viewer's data file is rewritten too";

    // D reads the screen's planes: typed after the import, it finds them redrawn.
    expectDumpShows(dumpAfter(viewer, ""), blockOf(newData, editedSprite));
    // An undo reaches the viewer the same way.
    const ProgramResult undone = toolkit({"undo", "-C", "game"});
    ASSERT_EQ(undone.exitStatus, 0) << undone.standardError;
    // The undo has to restore the unpacked file as well as what the viewer shows.
    EXPECT_EQ(readFileBytes(gameFolder / "Sprites.m2"), oldData);
    // No keys are needed to get there, as the viewer has stayed on sprite 42 since the first dump.
    expectDumpShows(dumpAfter(viewer, ""), blockOf(oldData, editedSprite));
    typeAt(viewer, "\x1b");
    const ProgramResult ended = finishProgram(viewer, viewerSeconds);
    EXPECT_EQ(ended.exitStatus, 0) << ended.standardOutput << ended.standardError;
}

TEST_F(ImportEndToEnd, TheFirstOriginalAndTheBytesPastTheLastSpriteAreKeptWithOrWithoutAnArchive) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--sprites", "42", "--palette", "3"}).exitStatus, 0);
    const std::vector<std::uint8_t> tail{0xA5, 0x5A, 0x01, 0x02, 0x03};
    std::vector<std::uint8_t> longer = unpackedSpriteData();
    // Bytes that belong to no sprite. An import that rebuilt the data from the catalogue alone
    // would lose them.
    longer.insert(longer.end(), tail.begin(), tail.end());
    writeFileBytes(gameFolder / "Sprites.sqz", diet::compressToFile(longer));
    // The archive's pass must come first, as the second one deletes it to leave only the unpacked
    // file.
    for (const bool archive : {true, false}) {
        SCOPED_TRACE(archive ? "Sprites.sqz" : "Sprites.m2 alone");
        const std::string kept = archive ? "Sprites.sqz" : "Sprites.m2";
        if (!archive) {
            // Starts again from the unedited data. The PNG keeps its edits, so its pixel is then 3
            // and 4 colours ahead of the original, and both imports still have something to
            // change.
            writeFileBytes(gameFolder / "Sprites.m2", longer);
            fs::remove(gameFolder / "Sprites.sqz");
            // The copy left by the first pass goes too, leaving Sprites.m2 as the only source in
            // the folder.
            fs::remove(gameFolder / "Sprites.sqz.orig");
        }
        const std::vector<std::uint8_t> original = readFileBytes(gameFolder / kept);
        // The first import makes the .orig copy and mentions it. The second must do neither, or
        // the copy would hold the first edit in place of the original.
        for (int round = 0; round < 2; ++round) {
            editWithPillow("out/S042P3.png");
            const ProgramResult imported = toolkit({"import", "-C", "game", "out/S042P3.png"});
            ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
            EXPECT_EQ(imported.standardOutput.find(".orig") != std::string::npos, round == 0)
                << imported.standardOutput;
            EXPECT_EQ(readFileBytes(gameFolder / (kept + ".orig")), original) << "round " << round;
        }
        // An import neither drops an existing archive nor creates one where there was none.
        EXPECT_EQ(fs::exists(gameFolder / "Sprites.sqz"), archive);
        const std::vector<std::uint8_t> data =
            archive ? unpackedSpriteData() : readFileBytes(gameFolder / "Sprites.m2");
        // Fatal, so that the comparison of the last five bytes cannot start before the beginning
        // of the data.
        ASSERT_EQ(data.size(), longer.size());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.end() - std::ptrdiff_t(tail.size())));
    }
}

TEST_F(ImportEndToEnd, TheNewArchiveIsPackedInTheEraOfTheOneItReplaces) {
    // Read once, before the loop. Each pass packs this same data again, so the edit of the pass
    // before is gone and the comparison at the end is always with the original.
    const std::vector<std::uint8_t> data = unpackedSpriteData();
    for (const diet::Era era : {diet::Era::A, diet::Era::B, diet::Era::C}) {
        SCOPED_TRACE("era " + std::to_string(int(era)));
        writeFileBytes(gameFolder / "Sprites.sqz", diet::compressToFile(data, era));
        // Exported anew in each pass, because the PNG from the pass before still carries its edit.
        ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--sprites", "42", "--palette", "3"}).exitStatus, 0);
        const int newColour = editWithPillow("out/S042P3.png");
        const ProgramResult imported = toolkit({"import", "-C", "game", "out/S042P3.png"});
        ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
        const std::vector<std::uint8_t> archive = readFileBytes(gameFolder / "Sprites.sqz");
        // Checked on the packed bytes, since unpacking gives the same data whichever era was used.
        EXPECT_EQ(diet::fileEra(archive), era);
        expectOnlyTheEditedPixelChanged(data, diet::decompressFile(archive), newColour);
    }
}

}  // namespace
