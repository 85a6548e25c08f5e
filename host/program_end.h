#pragma once
// The two ways the program stops. Neither returns.

#include <source_location>
#include <string>
#include <string_view>

// Status handed to the calling shell. The original ended with 0 whatever
// happened; failures now say so (see docs/compatibility.md).
enum class ExitStatus { success = 0, failure = 1 };

// Closes every open file, sets the start-up display mode again if it was
// changed (closing the window), and ends the process.
[[noreturn]] void endProgram(ExitStatus status = ExitStatus::success);

// Prints the message with the location of the failing code, waits for a key
// unless keyboard or screen is redirected, and ends through endProgram.
[[noreturn]] void reportFatalError(std::string_view message,
                                   std::source_location where = std::source_location::current());

// What the host said of a failure. The DOS message names no file, so a line
// "mok2dump: SUBJECT: ACTION: REASON" follows the report on standard error.
struct FailureDetail {
    std::string subject;      // the file or program concerned
    std::string_view action;  // what was being done to it: "open", "write", "run", ...
    std::string reason;       // the host's own words for what went wrong
};

// The report as above, with the detail's line on standard error after it.
[[noreturn]] void reportFatalError(std::string_view message, const FailureDetail& detail,
                                   std::source_location where = std::source_location::current());
