// The A and D commands of the real executable, headless, keys piped in.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"
#include "support/test_decompressor.h"

namespace fs = std::filesystem;

namespace {

// Runs the real viewer on a scratch folder that is also this process's current directory, so the
// tests can use relative names to set files up and to inspect what the viewer left.
class ExportEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // This comes first because the relative names used from here on must resolve inside the
        // scratch folder.
        scratch = enterScratchDir();
        writeTestGameFolder();
    }
    void TearDown() override { leaveScratchDir(scratch); }

    ProgramResult runViewer(const std::string& keys) { return runViewerIn(scratch.path, keys); }
    static std::vector<fs::path> dumpFiles() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(".")) {
            // A hidden temporary such as .S000P0.bmp.partial-a1b2c3 has the extension
            // .partial-a1b2c3, so it is not counted as a dump.
            if (entry.path().extension() == ".bmp") files.push_back(entry.path().filename());
        }
        // Directory order is unspecified, and the first test takes front and back as the lowest
        // and highest names.
        std::sort(files.begin(), files.end());
        return files;
    }
    static std::uintmax_t totalSize(const std::vector<fs::path>& files) {
        std::uintmax_t total = 0;
        for (const fs::path& f : files) total += fs::file_size(f);
        return total;
    }
    ScratchDir scratch;
};

TEST_F(ExportEndToEnd, ExportAllTwiceLeavesTheSame4600Files) {
    ProgramResult result = runViewer("A\x1b");
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<fs::path> files = dumpFiles();
    // 460 sprites, numbered 000 to 459, times 10 palettes, 0 to 9.
    ASSERT_EQ(files.size(), 4600u);
    EXPECT_EQ(files.front(), "S000P0.bmp");
    EXPECT_EQ(files.back(), "S459P9.bmp");
    // Each file is a 118-byte header plus pixels: 4600 x 118 = 542800, which leaves 1569840 bytes
    // of pixels.
    EXPECT_EQ(totalSize(files), 2112640u);
    EXPECT_FALSE(fs::exists("Sprites.m2"));

    std::vector<std::vector<std::uint8_t>> first;
    // Kept in memory because the second run writes to the same names.
    for (const fs::path& f : files) first.push_back(readFileBytes(f));
    result = runViewer("a\x1b");
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_EQ(readFileBytes(files[i]), first[i]) << files[i];
    }
}

// A viewer killed outright (SIGKILL) while it wrote a dump leaves the dump's
// hidden temporary: A removes such ones, and nothing else, never one that a
// live writer holds locked.
TEST_F(ExportEndToEnd, AFullExportRemovesTheDumpTemporariesNobodyWrites) {
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    // The second name has its letter case swapped, so the match must ignore case.
    for (const char* left : {".S000P0.bmp.partial-a1b2c3", ".s459p9.BMP.partial-ZZZZZZ"}) {
        writeFileBytes(left, bytes);
    }
    // Each name fails a different condition: the first is locked, the next two belong to no dump,
    // the fourth says import instead of partial, and the last is a .png.
    const char* kept[] = {".S001P0.bmp.partial-locked", ".Sprites.m2.partial-d1e7ab", ".notes.txt.partial-x1y2z3",
                          ".S002P0.bmp.import-q1w2e3", ".S002P0.png.partial-r4t5y6"};
    for (const char* name : kept) {
        writeFileBytes(name, bytes);
    }
    // As a viewer still writing it holds it.
    const int writing = open(kept[0], O_RDONLY | O_CLOEXEC);
    // The lock belongs to this open file description, so the viewer's own open of the file
    // conflicts with it. A failed open is caught here too, since flock on -1 fails.
    ASSERT_EQ(flock(writing, LOCK_EX), 0);

    // Without an Esc, the end of the piped keys must still end the viewer with status 0.
    const ProgramResult result = runViewer("A");
    // Closing drops the lock, so it has to wait until the viewer has ended.
    close(writing);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_FALSE(fs::exists(".S000P0.bmp.partial-a1b2c3"));
    EXPECT_FALSE(fs::exists(".s459p9.BMP.partial-ZZZZZZ"));
    for (const char* name : kept) {
        EXPECT_EQ(readFileBytes(name), bytes) << name;
    }
    EXPECT_EQ(dumpFiles().size(), 4600u);
}

TEST_F(ExportEndToEnd, AFullDiskEndsWithDiskFullAndKeepsEarlierFiles) {
    // A real full disk: the game folder on a memory file system of its own
    // (in a mount namespace of the run's own, so that nothing else sees it),
    // with room for the unpacked data and 13 dumps, each taking one page.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can mount a file system";
    }
    const auto pages = [](std::uintmax_t bytes) {
        const auto page = static_cast<std::uintmax_t>(sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page;
    };
    std::uintmax_t used = pages(fs::file_size("Sprites.sqz")) * 2;  // the archive, and the data it unpacks to
    for (const char* file : {"Diet.exe", "Mok2.pal"}) used += pages(fs::file_size(file));
    used += 1;  // the decompressor's log
    const std::uintmax_t pageBytes = static_cast<std::uintmax_t>(sysconf(_SC_PAGESIZE));
    const std::string size = std::to_string((used + 13) * pageBytes);
    fs::create_directory("small");
    ProgramRun run;
    run.program = "/usr/bin/unshare";
    run.arguments = {"--mount",
                     "--propagation",
                     "private",
                     "/bin/sh",
                     "-c",
                     "mount -t tmpfs -o size=" + size +
                         " tmpfs small && cp Diet.exe Sprites.sqz Mok2.pal small/ && "
                         "cd small && \"$0\"; status=$?; for f in *; do echo \"$f $(stat -c %s \"$f\")\"; done "
                         "> ../after.txt; exit $status",
                     builtProgram("mok2dump").string()};
    run.workingDir = scratch.path;
    run.standardInput = "A\x1b";
    run.setEnvironment = {{"COMSPEC", testInterpreter().string()}};
    const ProgramResult result = runProgram(run);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("Disk full"), std::string::npos) << result.standardError;
    EXPECT_NE(result.standardOutput.find("Disk full"), std::string::npos)
        << "the report goes to the redirected screen output too";
    std::map<std::string, std::uintmax_t> after;
    std::ifstream listed("after.txt");
    for (std::string name, bytes; listed >> name >> bytes;) after[name] = std::stoull(bytes);
    for (int palette = 0; palette < 10; ++palette) {
        EXPECT_EQ(after["S000P" + std::to_string(palette) + ".bmp"], 838u) << palette;
    }
    for (const char* earlier : {"S001P0.bmp", "S001P1.bmp", "S001P2.bmp"}) {
        EXPECT_EQ(after[earlier], 118u + 560u) << earlier;
    }
    EXPECT_FALSE(after.contains("S001P3.bmp")) << "the dump the disk had no room for is not left cut";
    EXPECT_FALSE(after.contains("S001P4.bmp"));
    EXPECT_TRUE(after.contains("Sprites.m2")) << "a failure must not delete the sprite data";
    EXPECT_EQ(after["Sprites.sqz"], fs::file_size("Sprites.sqz"));
}

// A game folder unpacked by root from someone else's archive may carry a
// device's node at a dump's name: neither D nor A writes into it, and A keeps
// the dumps written before it.
TEST_F(ExportEndToEnd, ADeviceAtADumpsNameIsRefusedAndNeverWritten) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can make a device node";
    }
    // Block device 0:0 is no disk at all, and character device 1:3 is the null
    // device, so that a writer that took them would do no harm.
    const struct {
        const char* keys;
        const char* node;
        mode_t kind;
        dev_t device;
        const char* what;
        std::vector<const char*> whole;  // dumps written before it
    } cases[] = {
        {"D\x1b", "S000P0.bmp", S_IFBLK, makedev(0, 0), "a block device", {}},
        {"A\x1b",
         "S001P3.bmp",
         S_IFBLK,
         makedev(0, 0),
         "a block device",
         {"S000P0.bmp", "S000P9.bmp", "S001P0.bmp", "S001P2.bmp"}},
        {"D\x1b", "S000P0.bmp", S_IFCHR, makedev(1, 3), "a character device", {}},
    };
    const std::vector<const char*> gameFiles = {"Sprites.sqz", "Mok2.pal", "Diet.exe"};
    std::vector<std::vector<std::uint8_t>> gameBytes;
    for (const char* name : gameFiles) gameBytes.push_back(readFileBytes(name));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const fs::path& dump : dumpFiles()) fs::remove(dump);
        ASSERT_EQ(mknod(c.node, c.kind | 0666, c.device), 0);
        const ProgramResult result = runViewer(c.keys);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(result.standardError.find("Path/File access error"), std::string::npos) << result.standardError;
        EXPECT_NE(result.standardError.find(std::string("mok2dump: ") + c.node + ": open: " + c.what + ", not a file"),
                  std::string::npos)
            << result.standardError;
        struct stat node {};
        ASSERT_EQ(lstat(c.node, &node), 0);
        EXPECT_EQ(node.st_mode & S_IFMT, c.kind) << "the node is left as it was";
        EXPECT_EQ(node.st_rdev, c.device);
        for (const char* earlier : c.whole) {
            EXPECT_TRUE(fs::is_regular_file(earlier)) << earlier;
        }
        EXPECT_EQ(dumpFiles().size(), c.whole.empty() ? 1u : 14u);
        for (std::size_t i = 0; i < gameFiles.size(); ++i) {
            EXPECT_EQ(readFileBytes(gameFiles[i]), gameBytes[i]) << gameFiles[i];
        }
        fs::remove(c.node);
    }
}

TEST_F(ExportEndToEnd, ADumpNameThatIsAFolderIsAnAccessError) {
    fs::create_directory("S000P0.bmp");
    const ProgramResult result = runViewer("D\x1b");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("Path/File access error"), std::string::npos) << result.standardError;
    EXPECT_TRUE(fs::exists("Sprites.m2"));
}

}  // namespace
