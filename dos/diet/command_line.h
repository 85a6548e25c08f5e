#pragma once
// DIET's command line: `diet [-O<out>] -R <in>` restores, `diet [-O<out>] <in>`
// compresses. Switches start with - (or / for a known switch, so that an
// absolute path stays a path), in any case, before or after the file name,
// until a `--`; -B, -T<dir> and -V (and the TSR switches -P, -Z, -ZR) are
// accepted and change nothing here.

#include <span>
#include <stdexcept>
#include <string>

namespace diet {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Action { Compress, Restore, ShowUsage, ShowVersion };

struct Request {
    Action action = Action::Compress;
    std::string input;
    std::string output;           // empty: the result replaces the input
    bool followLinksOut = false;  // --follow-links: -O may lead out of its folder
};

// Throws UsageError for an unknown switch, a missing or second file name, or
// -O without a name.
Request parseCommandLine(std::span<const std::string> arguments);

// The result's path: the -O name, or the input itself.
const std::string& outputPathOf(const Request& request);

extern const char* const usageText;

}  // namespace diet
