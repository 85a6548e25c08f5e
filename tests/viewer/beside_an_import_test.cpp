// The viewer beside an import into its game folder: the import holds the
// folder's lock, alone, while it puts its files in place, and the viewer's
// own steps on those files (unpacking the archive, Esc's delete) wait for it.
// The test holds that lock itself, as an import would, or the imports' lock
// file alone, as the web page does. A viewer stopped at its fatal report
// holds neither.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/lock_holder.h"
#include "support/running_program.h"
#include "support/scratch_dir.h"
#include "support/terminal_session.h"
#include "support/test_data.h"
#include "support/test_decompressor.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr auto aWhile = std::chrono::milliseconds(300);
constexpr const char* lockFile = ".mok2dump-import.lock";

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

std::string firstLineOf(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string textOf(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

    RunningProgram startViewer(const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.workingDir = scratch.path;
        run.setEnvironment = environment;
        return startOnTerminal(run, scratch.path.parent_path() / (scratch.path.filename().string() + "-viewer"));
    }
    // flock() fails in the viewer, as on a file system without such locks.
    static std::vector<std::pair<std::string, std::string>> withoutFolderLocks() {
        return {{"LD_PRELOAD", MOK2_RACE_POINTS},
                {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                {"MOK2_TEST_FLOCK_ERRNO", std::to_string(ENOLCK)}};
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

// The web page takes turns through the lock file alone, and imports do so
// where the folder cannot be locked: whichever, its holder makes the viewer
// wait to unpack and to delete at Esc, and is named as an import names it.
TEST_F(BesideAnImport, AHolderOfTheLockFileAloneMakesTheViewerWaitAndIsNamed) {
    const struct {
        const char* folder;
        std::vector<std::pair<std::string, std::string>> environment;
    } folders[] = {
        {"a folder that can be locked", {}},
        {"a folder without kernel locks", withoutFolderLocks()},
    };
    // Held by this test, as an import or the page holds it.
    const std::string live = thisTestsLockLine();
    const std::string waiting = "mok2dump: waiting for " + firstLineOf("/proc/self/comm") + " (pid " +
                                std::to_string(getpid()) + "), which holds .mok2dump-import.lock\n";
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.folder);
        writeTestGameFolder();
        fs::remove("decompressor.log");
        writeFileBytes(lockFile, {live.begin(), live.end()});
        RunningProgram viewer = startViewer(folder.environment);
        EXPECT_TRUE(waitUntil([&] { return textOf(viewer.errorFile).find(waiting) != std::string::npos; },
                              std::chrono::seconds(30)))
            << textOf(viewer.errorFile);
        std::this_thread::sleep_for(aWhile);
        EXPECT_FALSE(fs::exists("decompressor.log")) << "the decompressor waits for the lock file's holder";
        putInPlace("Sprites.sqz", editedSpriteData());
        fs::remove(lockFile);
        ASSERT_TRUE(waitForFileSize("Sprites.m2", patternSpriteData().size(), 30));
        EXPECT_EQ(readFileBytes("Sprites.m2"), editedSpriteData()) << "the new archive, not the old";
        EXPECT_TRUE(waitUntil([] { return !fs::exists(lockFile); }, std::chrono::seconds(30)))
            << "let go once unpacked";

        writeFileBytes(lockFile, {live.begin(), live.end()});
        typeAt(viewer, "\x1b");
        std::this_thread::sleep_for(aWhile);
        EXPECT_TRUE(stillRuns(viewer)) << "Esc waits for the lock file's holder";
        EXPECT_EQ(readFileBytes("Sprites.m2"), editedSpriteData());
        putInPlace("Sprites.m2", patternSpriteData());
        fs::remove(lockFile);
        const ProgramResult result = finishProgram(viewer, 30);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_FALSE(fs::exists("Sprites.m2")) << "the delete came after the holder's rename, not before it";
        EXPECT_EQ(readFileBytes("Sprites.sqz"), editedSpriteData());
        EXPECT_FALSE(fs::exists(lockFile));
    }
}

// A decompressor that cannot be run stops the viewer at its report, which
// waits for a key as long as nobody types one: an import must not wait too.
TEST_F(BesideAnImport, AViewerAtItsFatalReportHoldsNoLock) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> environment;
    } locks[] = {
        {"the folder's lock", {}},
        {"the lock file", withoutFolderLocks()},
    };
    for (const auto& lock : locks) {
        SCOPED_TRACE(lock.what);
        std::vector<std::pair<std::string, std::string>> environment = lock.environment;
        environment.emplace_back("COMSPEC", (scratch.path / "no-such-interpreter").string());
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.workingDir = scratch.path;
        run.setEnvironment = environment;
        // The report waits for a key only where both keys and screen are a terminal.
        TerminalSession session = startInTerminal(run);
        ASSERT_TRUE(waitForOutput(session, "Hit any key to return to system")) << session.output;
        const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0) << "the viewer still holds the folder's lock";
        close(folder);
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile))) << "the viewer still holds the lock file";
        // Keys typed in the first moments after the prompt are dropped: type until one counts.
        std::string ended;
        for (int tries = 0; tries < 100 && ended.empty(); ++tries) {
            typeOnTerminal(session, "x");
            ended = waitForJob(session, 100);
        }
        EXPECT_EQ(ended, "exited 1");
        closeTerminalSession(session);
        EXPECT_EQ(readFileBytes("Sprites.sqz"), patternSpriteData());
    }
}

}  // namespace
