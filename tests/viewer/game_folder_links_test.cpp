// A game folder from elsewhere (an archive, a disc image, another user) may
// hold links, FIFOs and devices under the game's names. The viewer, run on
// it headless with keys piped in, must change no file outside the folder nor
// any of the game's own, never wait on a FIFO, and say what it found in one
// line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"
#include "support/test_decompressor.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Unpacks by copying through whatever stands at the output's name, as a
// careless decompressor run by another interpreter would.
constexpr const char* writingThroughDecompressor =
    "#!/bin/sh\n"
    "echo ran >> decompressor.log\n"
    "cat Sprites.sqz > Sprites.m2\n";

constexpr std::string_view noWindowLine =
    "mok2dump: running without a window: no display named in DISPLAY or WAYLAND_DISPLAY\n";

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

class GameFolderLinks : public ::testing::Test {
protected:
    void SetUp() override { scratch = enterScratchDir(); }
    void TearDown() override { leaveScratchDir(scratch); }

    // A fresh game folder, and a folder beside it holding the user's own files.
    void makeFolders(const char* decompressor = writingThroughDecompressor) {
        for (const auto& entry : fs::directory_iterator(scratch.path)) fs::remove_all(entry.path());
        fs::create_directory(game());
        fs::create_directory(outside());
        fs::current_path(game());
        writeTestDecompressor(decompressor);
        writeFileBytes("Sprites.sqz", patternSpriteData());
        writeFileBytes("Mok2.pal", patternPaletteFile());
        fs::current_path(scratch.path);
        writeFileBytes(outside() / "notes.txt", bytesOf("the user's notes"));
        writeFileBytes(outside() / "picture.bmp", bytesOf("the user's picture"));
        before = contentsOfRegularFiles();
    }
    fs::path game() const { return scratch.path / "game"; }
    fs::path outside() const { return scratch.path / "outside"; }

    // Every regular file under the scratch folder (not through links), by its
    // path: its size and a hash of its bytes.
    std::map<fs::path, std::string> contentsOfRegularFiles() const {
        std::map<fs::path, std::string> contents;
        for (const auto& entry : fs::recursive_directory_iterator(scratch.path)) {
            if (entry.is_regular_file() && !entry.is_symlink()) {
                const Bytes bytes = readFileBytes(entry.path());
                std::uint64_t hash = 14695981039346656037u;  // FNV-1a
                for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211u;
                contents[fs::relative(entry.path(), scratch.path)] =
                    std::to_string(bytes.size()) + " bytes, hash " + std::to_string(hash);
            }
        }
        return contents;
    }

    ProgramResult runViewer(const std::string& keys) {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.workingDir = game();
        run.standardInput = keys;
        // A wait on a FIFO ends here, and fails the case.
        run.deadlineSeconds = 30;
        return runProgram(run);
    }

    ScratchDir scratch;
    std::map<fs::path, std::string> before;
};

// Whatever stands at Sprites.m2 that is not a plain file of the folder's own
// is refused before anything runs, so that no interpreter's decompressor can
// write through it; and it is left as it was.
TEST_F(GameFolderLinks, ADataFileNameThatIsNoPlainFileIsRefusedBeforeTheDecompressorRuns) {
    struct Case {
        const char* what;
        const char* name;  // as it lies in the game folder
        void (*make)(const fs::path& name, const fs::path& outside);
        const char* reason;
    };
    const Case cases[] = {
        {"a link out of the folder", "Sprites.m2",
         [](const fs::path& name, const fs::path&) { fs::create_symlink("../outside/notes.txt", name); },
         "a symbolic link to ../outside/notes.txt, not written through"},
        {"a link onto the archive, in upper case", "SPRITES.M2",
         [](const fs::path& name, const fs::path&) { fs::create_symlink("Sprites.sqz", name); },
         "a symbolic link to Sprites.sqz, not written through"},
        {"a link to nothing", "Sprites.m2",
         [](const fs::path& name, const fs::path&) { fs::create_symlink("nowhere", name); },
         "a symbolic link to nowhere, not written through"},
        {"a link to a device", "Sprites.m2",
         [](const fs::path& name, const fs::path&) { fs::create_symlink("/dev/null", name); },
         "a symbolic link to /dev/null, not written through"},
        {"a hard link to a file outside", "Sprites.m2",
         [](const fs::path& name, const fs::path& outside) { fs::create_hard_link(outside / "notes.txt", name); },
         "a hard link to another file, not written through"},
        {"a FIFO", "Sprites.m2",
         [](const fs::path& name, const fs::path&) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }, "a FIFO, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFolders();
        c.make(game() / c.name, outside());
        before = contentsOfRegularFiles();
        const fs::file_type standing = fs::symlink_status(game() / c.name).type();

        const ProgramResult result = runViewer("\x1b");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError, "mok2dump: " + std::string(c.name) + ": unpack: " + c.reason + "\n");
        EXPECT_THAT(result.standardOutput, ::testing::HasSubstr("Path/File access error in module MOK2DUMP"));
        EXPECT_EQ(contentsOfRegularFiles(), before) << "no file inside or outside the folder changed";
        EXPECT_FALSE(fs::exists(game() / "decompressor.log")) << "nothing ran";
        EXPECT_FALSE(fs::exists(game() / "nowhere"));
        EXPECT_EQ(fs::symlink_status(game() / c.name).type(), standing) << "left as it was";
    }
}

// The decompressor is the interpreter's to choose: what it leaves at the name
// is looked at again before the viewer reads it or Esc deletes it.
TEST_F(GameFolderLinks, ADataFileTheDecompressorMadeALinkIsRefused) {
    makeFolders("#!/bin/sh\nln -s ../outside/notes.txt Sprites.m2\n");
    const ProgramResult result = runViewer("\x1b");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "mok2dump: Sprites.m2: unpack: a symbolic link to ../outside/notes.txt, not written through\n");
    EXPECT_EQ(contentsOfRegularFiles(), before);
    EXPECT_TRUE(fs::is_symlink(game() / "Sprites.m2")) << "Esc never came to delete it";
}

// A required file that is a FIFO or leads to a device is named for what it
// is, without a wait for a writer and without a delete of what is there.
TEST_F(GameFolderLinks, ARequiredFileThatIsNoRegularFileIsNamedAndNeverWaitedOn) {
    for (const char* file : {"Diet.exe", "Sprites.sqz", "Mok2.pal"}) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(file) + (fifo ? " as a FIFO" : " as a link to /dev/zero"));
            makeFolders();
            fs::remove(game() / file);
            if (fifo) {
                ASSERT_EQ(mkfifo((game() / file).c_str(), 0644), 0);
            } else {
                fs::create_symlink("/dev/zero", game() / file);
            }
            before = contentsOfRegularFiles();

            const ProgramResult result = runViewer("\x1b");
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.standardError, "mok2dump: " + std::string(file) + ": open: " +
                                                (fifo ? "a FIFO" : "a character device") + ", not a file\n");
            EXPECT_EQ(contentsOfRegularFiles(), before);
            EXPECT_TRUE(fifo ? fs::is_fifo(game() / file) : fs::is_symlink(game() / file)) << "left in place";
            EXPECT_FALSE(fs::exists(game() / "decompressor.log"));
        }
    }
}

// D writes a dump as a new file of the folder's own: a link at its name is
// replaced, and the file it led to keeps its bytes.
TEST_F(GameFolderLinks, ADumpReplacesALinkAtItsNameAndLeavesWhatItLedTo) {
    makeFolders();
    fs::create_symlink("../outside/picture.bmp", game() / "S000P0.bmp");
    fs::create_hard_link(outside() / "notes.txt", game() / "S000P1.bmp");
    fs::create_symlink("../outside/made-by-the-dump.bmp", game() / "S000P2.bmp");
    before = contentsOfRegularFiles();

    const ProgramResult result = runViewer("D1D2D\x1b");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, std::string(noWindowLine));
    for (const char* dump : {"S000P0.bmp", "S000P1.bmp", "S000P2.bmp"}) {
        struct stat info {};
        ASSERT_EQ(lstat((game() / dump).c_str(), &info), 0) << dump;
        EXPECT_TRUE(S_ISREG(info.st_mode) && info.st_nlink == 1) << dump << ": a file of its own";
        EXPECT_EQ(info.st_size, 838) << dump;
    }
    std::map<fs::path, std::string> expected = before;
    expected.erase("game/S000P1.bmp");  // the hard link's other name, now a file of its own
    std::map<fs::path, std::string> after = contentsOfRegularFiles();
    for (const char* made : {"S000P0.bmp", "S000P1.bmp", "S000P2.bmp", "decompressor.log"}) {
        after.erase(fs::path("game") / made);
    }
    EXPECT_EQ(after, expected) << "the files outside and the game's own are as they were";
}

}  // namespace
