// The whole chain as a user meets it: a demo folder made by mok2demo, the
// viewer unpacking it through the command interpreter stand-in and the DIET
// stand-in, then exporting and quitting.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "support/programs_for_any_user.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

class DemoEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = enterScratchDir();
        ProgramRun make;
        make.program = builtProgram("mok2demo");
        make.arguments = {scratch.path.string()};
        const ProgramResult made = runProgram(make);
        ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    }
    void TearDown() override { leaveScratchDir(scratch); }

    ProgramResult runViewer(const std::string& keys) { return runViewerIn(scratch.path, keys); }
    static std::size_t bmpCount() {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(".")) count += entry.path().extension() == ".bmp";
        return count;
    }
    ScratchDir scratch;
};

TEST_F(DemoEndToEnd, UnpacksExportsAndQuits) {
    const ProgramResult result = runViewer("5A");
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
    EXPECT_EQ(fs::file_size("Sprites.m2"), 156984u) << "the end of piped keys keeps the data file";
    EXPECT_EQ(bmpCount(), 4600u);

    const ProgramResult quit = runViewer("\x1b");
    EXPECT_EQ(quit.exitStatus, 0) << quit.standardError;
    EXPECT_FALSE(fs::exists("Sprites.m2"));
}

TEST_F(DemoEndToEnd, AFolderCopiedFromADosDiscWithTheDosDecompressor) {
    // Upper-case names, and a DOS program in place of the native tool: the
    // interpreter stand-in runs the native DIET stand-in in its place.
    fs::rename("Sprites.sqz", "SPRITES.SQZ");
    fs::rename("Mok2.pal", "MOK2.PAL");
    fs::remove("Diet.exe");
    std::ofstream("DIET.EXE", std::ios::binary) << std::string("MZ") + std::string(62, '\0');

    const ProgramResult result = runViewer("D");
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
    EXPECT_EQ(fs::file_size("Sprites.m2"), 156984u) << result.standardOutput;
    const std::vector<std::uint8_t> dump = readFileBytes("S000P0.bmp");
    ASSERT_EQ(dump.size(), 838u);
    EXPECT_TRUE(std::any_of(dump.begin() + 118, dump.end(), [](auto b) { return b != 0; }));
}

TEST_F(DemoEndToEnd, ADamagedArchiveIsReportedAndNothingIsExported) {
    std::vector<std::uint8_t> archive = readFileBytes("Sprites.sqz");
    archive[archive.size() / 2] ^= 0x10;
    writeFileBytes("Sprites.sqz", archive);
    writeFileBytes("S000P0.bmp", {1, 2, 3});

    const ProgramResult result = runViewer("A\x1b");
    EXPECT_EQ(result.exitStatus, 1);
    // The decompressor gives its reason on standard error, which shares the
    // text screen with the message; nothing is drawn over it.
    EXPECT_THAT(result.standardError, HasSubstr("Sprites.sqz"));
    EXPECT_THAT(result.standardOutput, EndsWith("\nCan't find Sprites.m2.\n"));
    EXPECT_FALSE(fs::exists("Sprites.m2"));
    EXPECT_EQ(readFileBytes("S000P0.bmp"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(bmpCount(), 1u);
}

// A game folder from elsewhere whose Diet.exe is a host program: the
// interpreter refuses it, nothing of it runs, and the viewer finds no data.
TEST_F(DemoEndToEnd, AGameFolderCannotRunANativeProgramOfItsOwn) {
    std::ofstream("Diet.exe") << "#!/bin/sh\ntouch ran\ncp Sprites.sqz Sprites.m2\n";
    fs::permissions("Diet.exe", fs::perms::owner_all);
    const ProgramResult result = runViewer("x");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "Diet.exe: not a DOS program; not run\n");
    EXPECT_THAT(result.standardOutput, EndsWith("\nCan't find Sprites.m2.\n"));
    EXPECT_FALSE(fs::exists("ran"));
    EXPECT_FALSE(fs::exists("Sprites.m2"));
}

TEST_F(DemoEndToEnd, ReadOnlyGameFilesFromADiscStillLeaveCleanly) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* who;
        std::optional<uid_t> user;
        bool possible;
    };
    const Case cases[] = {
        {"root", std::nullopt, root},
        {"an ordinary user", root ? std::optional<uid_t>(ordinaryUserId) : std::nullopt, true},
    };
    // The ordinary user makes and deletes Sprites.m2 in the folder.
    fs::permissions(scratch.path, fs::perms::all);
    for (const char* name : {"Sprites.sqz", "Mok2.pal", "Diet.exe"}) {
        fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    for (const Case& c : cases) {
        if (!c.possible) {
            std::printf("skipped as %s: this test does not run as root\n", c.who);
            continue;
        }
        const std::optional<ProgramsForAnyUser> copies =
            c.user ? std::optional<ProgramsForAnyUser>(std::in_place) : std::nullopt;
        ProgramRun run;
        run.program = copies ? copies->folder / "mok2dump" : builtProgram("mok2dump");
        run.workingDir = scratch.path;
        run.standardInput = "\x1b";
        run.user = c.user;
        const ProgramResult result = runProgram(run);
        EXPECT_EQ(result.exitStatus, 0) << c.who << "\n" << result.standardOutput << result.standardError;
        EXPECT_FALSE(fs::exists("Sprites.m2")) << c.who;
    }
}

}  // namespace
