// The viewer beside an import into its game folder: the import holds the
// folder's lock, alone, while it puts its files in place, and the viewer's
// own steps on those files (unpacking the archive, Esc's delete) wait for it.
// The test holds that lock itself, as an import would.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/running_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"
#include "support/test_decompressor.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr auto aWhile = std::chrono::milliseconds(300);

// The folder's lock, held alone as an import holds it.
struct ImportHoldingTheLock {
    int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ImportHoldingTheLock() { EXPECT_EQ(flock(folder, LOCK_EX), 0); }
    ~ImportHoldingTheLock() { close(folder); }
};

// What an import puts in place: the bytes under a new name, renamed over the file.
void putInPlace(const fs::path& name, const Bytes& bytes) {
    writeFileBytes(".import-new", bytes);
    fs::rename(".import-new", name);
}

Bytes editedSpriteData() {
    Bytes bytes = patternSpriteData();
    for (std::size_t at = 0; at < bytes.size(); at += 7) bytes[at] ^= 0xFF;
    return bytes;
}

bool stillRuns(const RunningProgram& program) {
    int status = 0;
    return waitpid(program.pid, &status, WNOHANG) == 0;
}

class BesideAnImport : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = enterScratchDir();
        writeTestGameFolder();
    }
    void TearDown() override { leaveScratchDir(scratch); }

    RunningProgram startViewer() {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.workingDir = scratch.path;
        return startOnTerminal(run, scratch.path.parent_path() / (scratch.path.filename().string() + "-viewer"));
    }
    ScratchDir scratch;
};

TEST_F(BesideAnImport, AViewerStartedDuringAnImportUnpacksTheArchiveItPutInPlace) {
    RunningProgram viewer;
    {
        const ImportHoldingTheLock import;
        viewer = startViewer();
        std::this_thread::sleep_for(aWhile);
        EXPECT_FALSE(fs::exists("decompressor.log")) << "the decompressor waits for the import";
        putInPlace("Sprites.sqz", editedSpriteData());
    }
    ASSERT_TRUE(waitForFileSize("Sprites.m2", patternSpriteData().size(), 30));
    EXPECT_EQ(readFileBytes("Sprites.m2"), editedSpriteData()) << "the new archive, not the old";
    typeAt(viewer, "\x1b");
    const ProgramResult result = finishProgram(viewer, 30);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_FALSE(fs::exists("Sprites.m2"));
}

TEST_F(BesideAnImport, EscDeletesTheDataFileOnlyOnceAnImportHasPutItsOwnInPlace) {
    RunningProgram viewer = startViewer();
    ASSERT_TRUE(waitForFileSize("Sprites.m2", patternSpriteData().size(), 30));
    {
        const ImportHoldingTheLock import;
        typeAt(viewer, "\x1b");
        std::this_thread::sleep_for(aWhile);
        EXPECT_TRUE(stillRuns(viewer)) << "Esc waits for the import";
        EXPECT_EQ(readFileBytes("Sprites.m2"), patternSpriteData());
        putInPlace("Sprites.sqz", editedSpriteData());
        putInPlace("Sprites.m2", editedSpriteData());
    }
    const ProgramResult result = finishProgram(viewer, 30);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_FALSE(fs::exists("Sprites.m2")) << "the delete came after the import's rename, not before it";
    EXPECT_EQ(readFileBytes("Sprites.sqz"), editedSpriteData());
}

}  // namespace
