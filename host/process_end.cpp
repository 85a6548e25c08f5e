#include "host/process_end.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "dos/posix/ending_signals.h"

namespace {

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

void endOnSignal(int signalNumber) {
    runCleanUps(true);
    endBySignal(signalNumber);
}

}  // namespace

void addCleanUp(CleanUp cleanUp, InSignalHandler where) {
    for (int i = 0; i < cleanUpCount; ++i) {
        if (cleanUps[i].cleanUp == cleanUp) {
            return;
        }
    }
    if (cleanUpCount == 0) {
        handleEndingSignals(endOnSignal);
    }
    if (cleanUpCount == maxCleanUps) {
        std::abort();  // a part of the host was added without a slot for it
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
