#pragma once
// The two ways a command fails, each with its exit status
// (dos/rules/exit_status.h): a command line that makes no sense, and a file
// or its data that cannot be used.

#include <stdexcept>

// What was wrong with the arguments, in one line; status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file and the reason, in one line; status 1.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An ending signal, held back by a command that takes them in its own wait
// (watch), came while it waited for something else (the folder's lock): the
// command ends as that signal ends it.
struct EndAsked {
    int signalNumber = 0;
};
