#include "dos/diet/command_line.h"

#include "dos/rules/dos_names.h"

#include <sys/stat.h>

namespace diet {
namespace {

bool isIgnoredSwitch(const std::string& name) {
    return name == "B" || name == "V" || name == "P" || name == "Z" || name == "ZR" || name.starts_with("T");
}

// The switches that carry a value glued to them: -O<name>, -T<dir>.
bool takesGluedValue(const std::string& name) { return name.starts_with("O") || name.starts_with("T"); }

bool isKnownSwitch(const std::string& name) {
    return name == "R" || name == "RA" || name == "?" || name == "H" || takesGluedValue(name) || isIgnoredSwitch(name);
}

bool existsOnDisk(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool isHelpWord(const std::string& argument) { return argument == "--help"; }

constexpr const char* followLinksWord = "--follow-links";
constexpr const char* versionWord = "--version";

// Every "-x" is a switch (an unknown one is an error). A DOS switch may also
// start with '/', but so does an absolute path: such an argument is a switch
// only when it is a known one and names nothing on disk (/tmp is a folder,
// not -T with "mp"), and a glued value holding a '/' makes it a path, since in
// DOS that '/' would start another switch.
bool isSwitch(const std::string& argument) {
    if (argument.size() < 2) {
        return false;
    }
    if (argument[0] == '-') {
        return true;
    }
    if (argument[0] != '/' || existsOnDisk(argument)) {
        return false;
    }
    const std::string name = asciiUpperCased(argument.substr(1));
    return isKnownSwitch(name) && !(takesGluedValue(name) && name.find('/') != std::string::npos);
}

}  // namespace

const char* const usageText =
    "Usage: diet [-O<out>] -R <file>   restore a DIET data file\n"
    "       diet [-O<out>] <file>      compress a file\n"
    "Without -O the result replaces <file>. -B, -T<dir> and -V are accepted.\n"
    "Switches may start with / as well; after -- every argument is a file name.\n"
    "--follow-links lets a link named by -O lead out of its folder.\n"
    "-H, -? or --help shows this text; --version the version.\n";

Request parseCommandLine(std::span<const std::string> arguments) {
    Request request;
    bool haveFile = false;
    bool switchesEnded = false;
    if (arguments.empty()) {
        request.action = Action::ShowUsage;
        return request;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!switchesEnded && argument == "--") {
            switchesEnded = true;
            continue;
        }
        if (switchesEnded || !isSwitch(argument)) {
            if (haveFile) {
                throw UsageError("only one file can be given (" + request.input + ", " + argument + ")");
            }
            request.input = argument;
            haveFile = true;
            continue;
        }
        if (isHelpWord(argument)) {
            request.action = Action::ShowUsage;
            return request;
        }
        if (argument == versionWord) {
            request.action = Action::ShowVersion;
            return request;
        }
        if (argument == followLinksWord) {
            request.followLinksOut = true;
            continue;
        }
        const std::string body = argument.substr(1);
        const std::string name = asciiUpperCased(body);
        if (name == "R" || name == "RA") {
            request.action = Action::Restore;
        } else if (name.starts_with("O")) {
            request.output = body.substr(1);
            if (request.output.empty()) {
                // `-O -R x` names no output: a switch is not a file name.
                if (i + 1 == arguments.size() || arguments[i + 1] == "--" || isSwitch(arguments[i + 1])) {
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
