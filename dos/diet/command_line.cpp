#include "dos/diet/command_line.h"

#include <algorithm>
#include <cctype>

namespace diet {
namespace {

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// A DOS switch may start with '/', but here so does an absolute path; a
// second '/' can only be a path, since in DOS it would start another switch.
bool isSwitch(const std::string& argument) {
    if (argument.size() < 2) {
        return false;
    }
    if (argument[0] == '-') {
        return true;
    }
    return argument[0] == '/' && argument.find('/', 1) == std::string::npos;
}

bool isIgnoredSwitch(const std::string& name) {
    return name == "B" || name == "V" || name == "P" || name == "Z" || name == "ZR" ||
           name.starts_with("T");
}

}  // namespace

const char* const usageText =
    "Usage: diet [-O<out>] -R <file>   restore a DIET data file\n"
    "       diet [-O<out>] <file>      compress a file\n"
    "Without -O the result replaces <file>. -B, -T<dir> and -V are accepted.\n";

Request parseCommandLine(std::span<const std::string> arguments) {
    Request request;
    bool haveFile = false;
    if (arguments.empty()) {
        request.action = Action::ShowUsage;
        return request;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!isSwitch(argument)) {
            if (haveFile) {
                throw UsageError("only one file can be given (" + request.input + ", " + argument + ")");
            }
            request.input = argument;
            haveFile = true;
            continue;
        }
        const std::string body = argument.substr(1);
        const std::string name = upperCase(body);
        if (name == "R" || name == "RA") {
            request.action = Action::Restore;
        } else if (name.starts_with("O")) {
            request.output = body.substr(1);
            if (request.output.empty()) {
                if (i + 1 == arguments.size()) {
                    throw UsageError("-O needs a file name");
                }
                request.output = arguments[++i];
            }
        } else if (name == "?" || name == "H") {
            request.action = Action::ShowUsage;
            return request;
        } else if (!isIgnoredSwitch(name)) {
            throw UsageError("unknown switch " + argument);
        }
    }
    if (!haveFile) {
        throw UsageError("no file given");
    }
    return request;
}

const std::string& outputPathOf(const Request& request) {
    return request.output.empty() ? request.input : request.output;
}

}  // namespace diet
