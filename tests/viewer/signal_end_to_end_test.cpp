// The real executable ended by a signal, keys piped in: what it leaves
// behind, and what it takes with it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/signal_process.h"
#include "support/test_data.h"
#include "support/test_decompressor.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* copyingDecompressor = "#!/bin/sh\ncp \"$3\" \"${1#-O}\"\n";
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A process that has ended, whether or not anyone has reaped it yet.
bool processGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t state = text.rfind(')');
    return state == std::string::npos || text.substr(state + 2, 1) == "Z";
}

// -1 for a file that is not there.
std::intmax_t sizeOf(const char* file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? -1 : static_cast<std::intmax_t>(size);
}

pid_t readPid(const char* file) {
    std::ifstream in(file);
    pid_t pid = -1;
    in >> pid;
    return pid;
}

// A program started with its keys piped in and its output thrown away.
struct Started {
    pid_t pid = -1;
};

Started startProgram(const ProgramRun& run) {
    int keys[2];
    if (pipe(keys) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(keys[0], STDIN_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        close(keys[0]);
        close(keys[1]);
        execInChild(run);
    }
    close(keys[0]);
    const ssize_t put = write(keys[1], run.standardInput.data(), run.standardInput.size());
    static_cast<void>(put);
    close(keys[1]);
    return {pid};
}

// "killed N", "exited N".
std::string waitForEnd(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return "lost";
    return WIFSIGNALED(status) ? "killed " + std::to_string(WTERMSIG(status))
                               : "exited " + std::to_string(WEXITSTATUS(status));
}

class SignalEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = enterScratchDir();
        writeTestDecompressor(copyingDecompressor);
        writeFileBytes("Sprites.sqz", patternSpriteData());
        writeFileBytes("Mok2.pal", patternPaletteFile());
    }
    void TearDown() override { leaveScratchDir(scratch); }
    static void writeScript(const std::string& name, const char* text) {
        std::ofstream(name) << text;
        fs::permissions(name, fs::perms::owner_all);
    }
    ProgramRun viewerRun(const std::string& keys) const {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.workingDir = scratch.path;
        run.standardInput = keys;
        return run;
    }
    ScratchDir scratch;
};

// The interpreter and what it started end with the viewer, whichever signal
// ends it; left running they would write Sprites.m2 and print over the prompt.
TEST_F(SignalEndToEnd, TheInterpreterAndWhatItStartedEndWithTheViewer) {
    writeScript("slow-interpreter",
                "#!/bin/sh\necho $$ > interpreter.pid\nsleep 5 &\necho $! > sleeper.pid\nwait\n"
                "cp Sprites.sqz Sprites.m2\n");
    for (const int signal : endingSignals) {
        fs::remove("interpreter.pid");
        fs::remove("sleeper.pid");
        ProgramRun run = viewerRun("\x1b");
        run.setEnvironment = {{"COMSPEC", (scratch.path / "slow-interpreter").string()}};
        const Started viewer = startProgram(run);
        ASSERT_TRUE(waitUntil([] { return sizeOf("sleeper.pid") > 0; }, 10s)) << signal;
        // Noted now: once the viewer has ended they are no longer its descendants.
        const OwnProcess interpreter = ownProcess(readPid("interpreter.pid"));
        const OwnProcess sleeper = ownProcess(readPid("sleeper.pid"));
        ASSERT_GT(interpreter.pid, 0) << signal;
        ASSERT_GT(sleeper.pid, 0) << signal;

        signalProcess(viewer.pid, signal);
        EXPECT_EQ(waitForEnd(viewer.pid), "killed " + std::to_string(signal));
        const bool gone = waitUntil([&] { return processGone(interpreter.pid) && processGone(sleeper.pid); }, 2s);
        EXPECT_TRUE(gone) << signal << ": the interpreter " << (processGone(interpreter.pid) ? "ended" : "runs on")
                          << ", what it started " << (processGone(sleeper.pid) ? "ended" : "runs on");
        if (!gone) {
            signalProcess(interpreter, SIGKILL);
            signalProcess(sleeper, SIGKILL);
        }
        EXPECT_FALSE(fs::exists("Sprites.m2")) << signal;
    }
}

// A signal while a dump is written, at the worst moment: strace holds each
// open of the viewer back a little after it is done, and the signal comes
// while the dump's open is held, with the file (or its temporary) open and
// nothing yet written. The old dump or the new one is left, whole, and no
// temporary.
TEST_F(SignalEndToEnd, ASignalWhileADumpIsWrittenLeavesItWhole) {
    if (std::system("strace -o /dev/null true > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    ASSERT_EQ(runViewerIn(scratch.path, "d").exitStatus, 0);
    const std::vector<std::uint8_t> good = readFileBytes("S000P0.bmp");
    ASSERT_EQ(good.size(), 838u);
    const auto dumpBeingWritten = [] {
        for (const auto& entry : fs::directory_iterator(".")) {
            if (entry.path().filename().string().starts_with(".S000P0.bmp.")) return true;
        }
        return sizeOf("S000P0.bmp") != 838;
    };
    for (const int signal : endingSignals) {
        fs::remove("Sprites.m2");
        writeFileBytes("S000P0.bmp", good);
        ProgramRun run = viewerRun("d");
        run.arguments = {"-o",
                         "/dev/null",
                         "-e",
                         "trace=openat",
                         "-e",
                         "inject=openat:delay_exit=20000",
                         builtProgram("mok2dump").string()};
        run.program = "/usr/bin/strace";
        const Started tracer = startProgram(run);
        ASSERT_TRUE(waitUntil(dumpBeingWritten, 30s)) << signal;
        // The viewer is the tracer's child.
        std::ifstream children("/proc/" + std::to_string(tracer.pid) + "/task/" + std::to_string(tracer.pid) +
                               "/children");
        pid_t viewer = -1;
        children >> viewer;
        ASSERT_GT(viewer, 0);
        signalProcess(viewer, signal);
        waitForEnd(tracer.pid);

        EXPECT_EQ(readFileBytes("S000P0.bmp"), good) << signal << ": the dump is whole";
        for (const auto& entry : fs::directory_iterator(".")) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << signal << ": " << entry.path();
        }
    }
}

}  // namespace
