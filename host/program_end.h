#pragma once
// The two ways the program stops. Neither returns.

#include <source_location>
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
