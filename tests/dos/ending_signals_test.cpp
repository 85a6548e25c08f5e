// The signals that end every program, and how it ends by one. Each case runs
// in a child of its own: the starting dispositions are read once a process,
// so this test's own process never calls the module itself.

#include "dos/posix/ending_signals.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class EndingSignals : public ::testing::Test {
protected:
    void SetUp() override { dir = enterScratchDir(); }
    void TearDown() override { leaveScratchDir(dir); }
    ScratchDir dir;
};

// Runs `body` in a child and returns its raw wait status.
template <typename Body>
int statusOfChild(Body body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST_F(EndingSignals, EachRemovesTheNotedTemporariesAndEndsByItselfWithoutACore) {
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signalNumber));
        const int status = statusOfChild([signalNumber] {
            // Core files allowed, so that a Ctrl+\ that made one would show.
            struct rlimit core {};
            ::getrlimit(RLIMIT_CORE, &core);
            core.rlim_cur = core.rlim_max;
            ::setrlimit(RLIMIT_CORE, &core);
            handleEndingSignals(endBySignal);
            writeFileBytes(".out.partial-a", {1});
            writeFileBytes(".out.partial-b", {2});
            writeFileBytes("kept", {3});
            noteTemporary(".out.partial-a");
            forgetTemporary(noteTemporary("kept"));
            noteTemporary(".out.partial-b");
            ::raise(signalNumber);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_FALSE(WCOREDUMP(status));
        EXPECT_FALSE(fs::exists(".out.partial-a"));
        EXPECT_FALSE(fs::exists(".out.partial-b"));
        EXPECT_TRUE(fs::exists("kept")) << "a forgotten temporary is the program's again";
        fs::remove("kept");
    }
}

// nohup, or a shell's background job without job control.
TEST_F(EndingSignals, OneIgnoredAtStartStaysIgnoredAndIsNotAmongThem) {
    const int status = statusOfChild([] {
        ::signal(SIGHUP, SIG_IGN);
        const sigset_t set = endingSignals();
        if (sigismember(&set, SIGHUP) || !sigismember(&set, SIGQUIT) || !startedIgnoring(SIGHUP)) {
            ::_exit(2);
        }
        handleEndingSignals(endBySignal);
        ::raise(SIGHUP);
        ::_exit(3);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

TEST_F(EndingSignals, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
    const int status = statusOfChild([] {
        handleEndingSignals(endBySignal);
        const rlimit limit{4, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::FILE* file = std::fopen("big", "wb");
        const bool failed = std::fwrite("0123456789", 1, 10, file) < 10 || std::fflush(file) != 0;
        ::_exit(failed && errno == EFBIG ? 4 : 5);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << status;
}

// Whether SIGTERM is held in this thread now.
bool termHeld() {
    sigset_t current;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &current);
    return sigismember(&current, SIGTERM) == 1;
}

// Only the outermost of nested holds lets the signals through at its end; a
// release inside them lets them through until the holds end, except under a
// hold made after it. Exit codes name the first step that went wrong.
TEST_F(EndingSignals, NestedHoldsLetTheSignalsThroughOnlyWhenTheOutermostEnds) {
    const int status = statusOfChild([] {
        {
            const EndingSignalsHeld outer;
            { const EndingSignalsHeld inner; }
            if (!termHeld()) {
                ::_exit(3);
            }
            releaseEndingSignals();
            if (termHeld()) {
                ::_exit(4);
            }
            {
                const EndingSignalsHeld afterRelease;
                if (!termHeld()) {
                    ::_exit(5);
                }
            }
            if (termHeld()) {
                ::_exit(6);
            }
        }
        {
            const EndingSignalsHeld again;
            if (!termHeld()) {
                ::_exit(7);
            }
        }
        ::_exit(termHeld() ? 8 : 0);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
