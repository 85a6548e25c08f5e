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
// registration also makes the ending signals (dos/posix/ending_signals.h)
// run the safe clean-ups and then end the program by that signal.
void addCleanUp(CleanUp cleanUp, InSignalHandler where);

// Runs every clean-up and ends the process.
[[noreturn]] void endProgram(ExitStatus status = ExitStatus::success);
