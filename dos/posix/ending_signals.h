#pragma once
// The signals by which the user or the system asks a program to end (Ctrl+C,
// Ctrl+\, a hang-up, a kill), and the one way every program here ends by
// them: what it leaves behind undone first, then by the signal itself, so
// that the caller sees which it was. A signal the program was started
// ignoring (nohup) stays ignored.

#include <signal.h>

// SIGINT, SIGQUIT, SIGHUP and SIGTERM, less any the program was started
// ignoring.
sigset_t endingSignals();

// Whether the program was started ignoring this signal, of those above or
// any other (SIGTSTP).
bool startedIgnoring(int signalNumber);

// From now on each ending signal calls `handler`, the others held while it
// runs; it may make only async-signal-safe calls, and ends the program by
// endBySignal (or returns, for the program to end by it later). A file-size
// limit (ulimit -f) no longer ends the program either: the write it stops
// fails with EFBIG, which the program reports as a full disk.
void handleEndingSignals(void (*handler)(int signalNumber));

// Removes the temporaries noted below and ends the program by the signal's
// own action (Ctrl+\ without a core file: it ends as Ctrl+C does).
[[noreturn]] void endBySignal(int signalNumber);

// A temporary file being written, for endBySignal to remove: noted once made
// and forgotten once renamed or removed, each while the ending signals are
// held, so that a handler never sees half a name. Returns its slot, or -1
// when a path is too long or too many are noted (that one is left behind).
int noteTemporary(const char* path);
void forgetTemporary(int slot);

// Holds the ending signals in this thread for as long as it lives (while a
// file is replaced or a child started, so that none ends the program
// half-way); one that came meanwhile ends it at the end. Holds nest.
struct EndingSignalsHeld {
    sigset_t previous{};
    bool masks = false;  // this hold changed the mask, and puts it back
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

// Lets every held ending signal through at once, for an end that must not
// wait behind a hold (a fatal report waiting for a key).
void releaseEndingSignals();
