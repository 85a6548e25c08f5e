// The host's way out: the clean-ups its parts register, run at every end.

#include "host/process_end.h"

#include <gtest/gtest.h>

#include "dos/posix/ending_signals.h"

#include <unistd.h>

#include <csignal>
#include <string_view>

namespace {

// Writes straight to the descriptor: the death tests match what the child puts on standard error,
// write may be called from a signal handler, and _exit flushes no stream buffer.
void say(std::string_view text) {
    const ssize_t put = write(STDERR_FILENO, text.data(), text.size());
    static_cast<void>(put);
}

void firstCleanUp() { say("first\n"); }
void secondCleanUp() { say("second\n"); }
void unsafeCleanUp() { say("unsafe\n"); }

TEST(ProcessEndDeathTest, AnEndRunsEveryCleanUpOnceTheLatestFirst) {
    const auto end = [] {
        addCleanUp(firstCleanUp, InSignalHandler::safe);
        addCleanUp(secondCleanUp, InSignalHandler::unsafe);
        // The repeat must neither add a second run nor make this clean-up the latest: a move would
        // print first before second.
        addCleanUp(firstCleanUp, InSignalHandler::safe);
        endProgram(ExitStatus::failure);
    };
    EXPECT_EXIT(end(), testing::ExitedWithCode(1), "^second\nfirst\n$");
}

TEST(ProcessEndDeathTest, AnEndingSignalRunsTheSafeCleanUpsAndEndsByThatSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        const auto end = [signal] {
            addCleanUp(firstCleanUp, InSignalHandler::safe);
            addCleanUp(unsafeCleanUp, InSignalHandler::unsafe);
            raise(signal);
            // Reached only if raise returns; the extra text and the status 0 would then each fail
            // the expectation.
            say("not ended\n");
            _exit(0);
        };
        EXPECT_EXIT(end(), testing::KilledBySignal(signal), "^first\n$") << signal;
    }
}

TEST(ProcessEndDeathTest, ASignalThatComesWhileHeldEndsTheProgramAtTheOutermostRelease) {
    const auto end = [] {
        addCleanUp(firstCleanUp, InSignalHandler::safe);
        {
            const EndingSignalsHeld held;
            {
                const EndingSignalsHeld alsoHeld;
                raise(SIGTERM);
            }
            // Printed after the inner hold is gone, so it shows that the inner release leaves the
            // signal held. SIGTERM takes effect when held is destroyed at the end of this block.
            say("held\n");
        }
        say("not ended\n");
        _exit(0);
    };
    EXPECT_EXIT(end(), testing::KilledBySignal(SIGTERM), "^held\nfirst\n$");
}

TEST(ProcessEndDeathTest, ASignalStartedIgnoredStaysIgnored) {
    const auto end = [] {
        // Set before addCleanUp, as for a program started with the signal ignored; adding a
        // clean-up must leave that setting alone.
        std::signal(SIGHUP, SIG_IGN);
        addCleanUp(firstCleanUp, InSignalHandler::safe);
        raise(SIGHUP);
        say("went on\n");
        _exit(0);
    };
    EXPECT_EXIT(end(), testing::ExitedWithCode(0), "^went on\n$");
}

}  // namespace
