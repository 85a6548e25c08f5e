#pragma once
// The one way out of the process, at the bottom of the host. Each part of
// the host that leaves something to undo (open files, the window, the
// terminal's mode, the status line, a running interpreter) registers its
// clean-up when it starts; every end runs them, the latest first: a normal
// end, the end of a fatal report, and a signal that ends the program.

#include "dos/rules/exit_status.h"

// The original ended with 0 whatever happened; failures now say so (see
// docs/compatibility.md).

// Whether a clean-up may run inside a signal handler (only async-signal-safe
// calls). One that may not runs at a normal end only.
enum class InSignalHandler { safe, unsafe };

using CleanUp = void (*)();

// Registers a clean-up; registering one again does nothing. The first
// registration also makes SIGINT, SIGTERM, SIGHUP and SIGQUIT run the safe
// clean-ups and then end the program by that signal, so that the caller sees
// which one it was. A signal the program was started with ignored stays
// ignored.
void addCleanUp(CleanUp cleanUp, InSignalHandler where);

// Runs every clean-up and ends the process.
[[noreturn]] void endProgram(ExitStatus status = ExitStatus::success);

// Holds back the signals above while a file is replaced, so that none ends
// the program between its first byte and its last; releasing lets one that
// came meanwhile end it then. Holds do not nest.
void holdEndingSignals();
void releaseEndingSignals();
