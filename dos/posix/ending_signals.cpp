#include "dos/posix/ending_signals.h"

#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace {

constexpr std::array allEndingSignals{SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// The signals ignored when the program started, read before any handler of
// ours could hide that. Every handler is set here, so the first call of
// anything in this file comes first.
struct StartingDispositions {
    sigset_t ignored{};
    StartingDispositions() {
        sigemptyset(&ignored);
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
            struct sigaction current {};
            if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
                sigaddset(&ignored, signalNumber);
            }
        }
    }
};

const StartingDispositions& startingDispositions() {
    static const StartingDispositions dispositions;
    return dispositions;
}

// Room for one temporary per file written at once (the toolkit's workers);
// a slot is free, being filled, or holds a name the handler may remove.
constexpr int maxNotedTemporaries = 64;
enum SlotState : int { freeSlot, filling, noted };
std::array<std::atomic<int>, maxNotedTemporaries> slotStates{};
std::array<std::array<char, PATH_MAX>, maxNotedTemporaries> notedPaths{};

void removeNotedTemporaries() {
    for (int slot = 0; slot < maxNotedTemporaries; ++slot) {
        if (slotStates[slot].load() == noted) {
            ::unlink(notedPaths[slot].data());
        }
    }
}

}  // namespace

sigset_t endingSignals() {
    const sigset_t& ignored = startingDispositions().ignored;
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : allEndingSignals) {
        if (!sigismember(&ignored, signalNumber)) {
            sigaddset(&set, signalNumber);
        }
    }
    return set;
}

// sigismember gives -1 for an invalid number, which counts as false here.
bool startedIgnoring(int signalNumber) { return sigismember(&startingDispositions().ignored, signalNumber) == 1; }

void handleEndingSignals(void (*handler)(int)) {
    // This must come before the calls below: a first snapshot taken after them would count SIGXFSZ
    // as ignored from the start.
    const sigset_t set = endingSignals();
    for (const int signalNumber : allEndingSignals) {
        if (!sigismember(&set, signalNumber)) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_mask = set;
        action.sa_flags = SA_RESTART;
        ::sigaction(signalNumber, &action, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

void endBySignal(int signalNumber) {
    removeNotedTemporaries();
    if (signalNumber == SIGQUIT) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    }
    struct sigaction byDefault {};
    // The default action must be in place before the raise. Inside the signal's own handler the
    // signal is blocked, so raise leaves it pending and the unblocking delivers it.
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signalNumber, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::raise(signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signalNumber);  // only if the signal did not end the process
}

int noteTemporary(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX) {
        return -1;
    }
    for (int slot = 0; slot < maxNotedTemporaries; ++slot) {
        // Set again for each slot, since a failed exchange overwrites it with the state it found.
        int expected = freeSlot;
        if (slotStates[slot].compare_exchange_strong(expected, filling)) {
            std::memcpy(notedPaths[slot].data(), path, length + 1);
            // Stored only after the copy, so that whoever reads noted finds the whole name with
            // its terminator.
            slotStates[slot].store(noted);
            return slot;
        }
    }
    return -1;
}

void forgetTemporary(int slot) {
    // The -1 of a failed noteTemporary may be passed in and does nothing.
    if (slot >= 0 && slot < maxNotedTemporaries) {
        slotStates[slot].store(freeSlot);
    }
}

namespace {

// The holds open in this thread, and whether the signals were let through
// inside them: only the outermost hold changes the mask (a dump's writing
// nests three), unless a release opened it meanwhile.
thread_local int holdsOpen = 0;
thread_local bool releasedInsideHold = false;

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() : masks(holdsOpen == 0 || releasedInsideHold) {
    ++holdsOpen;
    if (masks) {
        const sigset_t set = endingSignals();
        ::pthread_sigmask(SIG_BLOCK, &set, &previous);
    }
}

EndingSignalsHeld::~EndingSignalsHeld() {
    if (masks) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    if (--holdsOpen == 0) {
        releasedInsideHold = false;
    }
}

void releaseEndingSignals() {
    releasedInsideHold = holdsOpen > 0;
    const sigset_t set = endingSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
