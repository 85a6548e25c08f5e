/*
 * Delays SIGINT, SIGQUIT, SIGHUP and SIGTERM while files are being written. The first startWriting
 * installs the handler; writers then bracket their work with startWriting and finishWriting, which
 * share one count. A held signal ends the program when that count returns to zero, and a second
 * signal ends it at once.
 */
#include "toolkit/game_files/ending_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace {

std::atomic<int> heldSignal{0};
std::atomic<int> filesBeingWritten{0};

constexpr std::array endingSignals{SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// Ends the program by its default action for the signal (where the signal
// is being handled, when the handler returns).
void endBySignal(int signalNumber) {
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

[[noreturn]] void waitForTheEnd() {
    for (;;) {
        ::pause();
    }
}

extern "C" void holdEndingSignal(int signalNumber) {
    // The signal is stored before the count is read, and startWriting counts before it reads the
    // signal, so at least one of the two sees the other.
    if (heldSignal.exchange(signalNumber) != 0 || filesBeingWritten.load() == 0) {
        endBySignal(signalNumber);
    }
}

// A signal the program was started ignoring (nohup) stays ignored.
bool holdEndingSignals() {
    for (const int signalNumber : endingSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction holding {};
        holding.sa_handler = holdEndingSignal;
        holding.sa_flags = SA_RESTART;
        sigemptyset(&holding.sa_mask);
        ::sigaction(signalNumber, &holding, nullptr);
    }
    return true;
}

}  // namespace

void finishWriting() {
    if (--filesBeingWritten == 0 && heldSignal.load() != 0) {
        endBySignal(heldSignal.load());
    }
    // Another thread is still writing, so this one must not go on: the last to finish ends the
    // program.
    if (heldSignal.load() != 0) {
        waitForTheEnd();
    }
}

void startWriting() {
    static const bool held = holdEndingSignals();
    (void)held;
    ++filesBeingWritten;
    if (heldSignal.load() != 0) {
        finishWriting();
    }
}

bool endingSignalHeld() { return heldSignal.load() != 0; }
