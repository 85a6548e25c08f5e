#pragma once
// The status every program here hands the calling shell.

enum class ExitStatus {
    success = 0,
    failure = 1,    // a file or its data failed
    usage = 2,      // a command line that makes no sense
    notRun = 126,   // the shell's: a command found but not run
    notFound = 127  // the shell's: a command that could not be found or started
};

// The number main returns.
constexpr int exitCode(ExitStatus status) { return static_cast<int>(status); }
