#pragma once
// The fatal report: the one way a failure is told, above the files, the
// display and the keyboard it reports for. It ends through endProgram.

#include <source_location>
#include <string>
#include <string_view>

#include "host/dos_errors.h"

// Prints the message with the location of the failing code, waits for a key
// unless keyboard or screen is redirected, and ends with status 1.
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

// The report for an error number the host gave: the DOS message from the one
// table, and the host's own reason on the line after it. `action` names the
// step ("open", "write", "delete", ...); `operation` is the kind of step the
// table reads the error number for.
[[noreturn]] void failWithHostError(int osError, FileOperation operation, std::string_view subject,
                                    std::string_view action,
                                    std::source_location where = std::source_location::current());
