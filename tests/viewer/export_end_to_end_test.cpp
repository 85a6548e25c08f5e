// The A and D commands of the real executable, headless, keys piped in.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"
#include "support/test_decompressor.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* copyingDecompressor = "#!/bin/sh\ncp \"$3\" \"${1#-O}\"\n";

class ExportEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = enterScratchDir();
        writeTestDecompressor(copyingDecompressor);
        writeFileBytes("Sprites.sqz", patternSpriteData());
        writeFileBytes("Mok2.pal", patternPaletteFile());
    }
    void TearDown() override { leaveScratchDir(scratch); }

    ProgramResult runViewer(const std::string& keys) { return runViewerIn(scratch.path, keys); }
    static std::vector<fs::path> dumpFiles() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(".")) {
            if (entry.path().extension() == ".bmp") files.push_back(entry.path().filename());
        }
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
    ASSERT_EQ(files.size(), 4600u);
    EXPECT_EQ(files.front(), "S000P0.bmp");
    EXPECT_EQ(files.back(), "S459P9.bmp");
    EXPECT_EQ(totalSize(files), 2112640u);
    EXPECT_FALSE(fs::exists("Sprites.m2"));

    std::vector<std::vector<std::uint8_t>> first;
    for (const fs::path& f : files) first.push_back(readFileBytes(f));
    result = runViewer("a\x1b");
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_EQ(readFileBytes(files[i]), first[i]) << files[i];
    }
}

TEST_F(ExportEndToEnd, AFullDiskEndsWithDiskFullAndKeepsEarlierFiles) {
    // A full device under a dump's name makes a real full disk; a link to the
    // system's would be replaced, not written through.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can make a device node";
    }
    ASSERT_EQ(mknod("S001P3.bmp", S_IFCHR | 0666, makedev(1, 7)), 0);
    const ProgramResult result = runViewer("A\x1b");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("Disk full"), std::string::npos) << result.standardError;
    EXPECT_NE(result.standardOutput.find("Disk full"), std::string::npos)
        << "the report goes to the redirected screen output too";
    for (int palette = 0; palette < 10; ++palette) {
        EXPECT_EQ(fs::file_size("S000P" + std::to_string(palette) + ".bmp"), 838u);
    }
    for (const char* earlier : {"S001P0.bmp", "S001P1.bmp", "S001P2.bmp"}) {
        EXPECT_EQ(fs::file_size(earlier), 118u + 560u) << earlier;
    }
    EXPECT_FALSE(fs::exists("S001P4.bmp"));
    EXPECT_TRUE(fs::exists("Sprites.m2")) << "a failure must not delete the sprite data";
}

TEST_F(ExportEndToEnd, ADumpNameThatIsAFolderIsAnAccessError) {
    fs::create_directory("S000P0.bmp");
    const ProgramResult result = runViewer("D\x1b");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("Path/File access error"), std::string::npos)
        << result.standardError;
    EXPECT_TRUE(fs::exists("Sprites.m2"));
}

}  // namespace
