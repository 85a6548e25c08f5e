#pragma once
// The two ways a command fails, each with its exit status
// (dos/rules/exit_status.h): a command line that makes no sense, and a file
// or its data that cannot be used. Each message names files and may quote
// them, so it is made printable as it is made (keeping the line ends of a
// message of several lines): no byte of a name reaches the terminal, and a
// NUL in one does not cut the message short.

#include <stdexcept>
#include <string>

#include "formats/game/message_text.h"

// What was wrong with the arguments, in one line; status 2.
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& what) : std::runtime_error(printable(what, LineEnds::kept)) {}
};

// The file and the reason, in one line; status 1.
struct ToolError : std::runtime_error {
    explicit ToolError(const std::string& what) : std::runtime_error(printable(what, LineEnds::kept)) {}
};

// An ending signal, held back by a command that takes them in its own wait
// (watch), came while it waited for something else (the folder's lock): the
// command ends as that signal ends it.
struct EndAsked {
    int signalNumber = 0;
};
