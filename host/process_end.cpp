#include "host/process_end.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::array<int, 4> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// One slot for each part of the host that registers.
constexpr int maxCleanUps = 8;

struct Registered {
    CleanUp cleanUp = nullptr;
    InSignalHandler where = InSignalHandler::unsafe;
};

// Filled at start-up, before any signal is handled, and read in the handler.
std::array<Registered, maxCleanUps> cleanUps{};
volatile std::sig_atomic_t cleanUpCount = 0;

void runCleanUps(bool inSignalHandler) {
    for (int i = cleanUpCount - 1; i >= 0; --i) {
        if (!inSignalHandler || cleanUps[i].where == InSignalHandler::safe) {
            cleanUps[i].cleanUp();
        }
    }
}

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : endingSignals) {
        sigaddset(&set, s);
    }
    return set;
}

void endOnSignal(int signalNumber) {
    runCleanUps(true);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    const sigset_t set = endingSignalSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    _exit(128 + signalNumber);   // only if the signal did not end the process
}

void handleEndingSignals() {
    for (const int s : endingSignals) {
        struct sigaction current {};
        if (sigaction(s, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = endOnSignal;
        // One clean-up run at a time: the others wait while it runs.
        action.sa_mask = endingSignalSet();
        action.sa_flags = SA_RESTART;
        sigaction(s, &action, nullptr);
    }
}

}  // namespace

void addCleanUp(CleanUp cleanUp, InSignalHandler where) {
    for (int i = 0; i < cleanUpCount; ++i) {
        if (cleanUps[i].cleanUp == cleanUp) {
            return;
        }
    }
    if (cleanUpCount == 0) {
        handleEndingSignals();
    }
    if (cleanUpCount == maxCleanUps) {
        std::abort();   // a part of the host was added without a slot for it
    }
    // Whole before it is counted, so that a handler never runs half of it.
    cleanUps[cleanUpCount] = {cleanUp, where};
    cleanUpCount = cleanUpCount + 1;
}

void endProgram(ExitStatus status) {
    releaseEndingSignals();
    runCleanUps(false);
    std::fflush(stdout);
    std::exit(static_cast<int>(status));
}

void holdEndingSignals() {
    const sigset_t set = endingSignalSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void releaseEndingSignals() {
    const sigset_t set = endingSignalSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
