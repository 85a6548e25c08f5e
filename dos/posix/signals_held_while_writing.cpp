/*
 * Counts the files being written and keeps the number of an ending signal that arrives meanwhile,
 * so that whichever comes last, the signal or the final finishWriting, ends the program.
 */
#include "dos/posix/signals_held_while_writing.h"

#include <unistd.h>

#include <atomic>

#include "dos/posix/ending_signals.h"

namespace {

std::atomic<int> heldSignal{0};
std::atomic<int> filesBeingWritten{0};

[[noreturn]] void waitForTheEnd() {
    for (;;) {
        ::pause();
    }
}

extern "C" void holdEndingSignal(int signalNumber) {
    // Stores the signal before reading the count, while startWriting raises the count before
    // reading the signal, so at least one of them notices the other.
    if (heldSignal.exchange(signalNumber) != 0 || filesBeingWritten.load() == 0) {
        endBySignal(signalNumber);
    }
}

}  // namespace

void holdEndingSignalsWhileWriting() {
    static const bool handled = (handleEndingSignals(holdEndingSignal), true);
    (void)handled;
}

void finishWriting() {
    if (--filesBeingWritten == 0 && heldSignal.load() != 0) {
        endBySignal(heldSignal.load());
    }
    if (heldSignal.load() != 0) {
        waitForTheEnd();
    }
}

void startWriting() {
    holdEndingSignalsWhileWriting();
    ++filesBeingWritten;
    if (heldSignal.load() != 0) {
        finishWriting();
    }
}

bool endingSignalHeld() { return heldSignal.load() != 0; }
