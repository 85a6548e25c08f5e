#include "host/command_runner.h"

#include "dos/posix/helper_program.h"
#include "host/dos_errors.h"
#include "host/fatal_report.h"
#include "host/interpreter_process.h"

#include <cstdlib>
#include <string>

namespace {

// The longest line that fits DOS's command tail after "/C ".
constexpr std::size_t maxCommandLineChars = 124;

// The interpreter to run: COMSPEC when it names something; else this
// project's own `command`, beside the viewer or where an installation puts it.
// The path is empty when neither can be named; `subject` says which it is,
// for a failure's reason.
struct Interpreter {
    std::string path;
    std::string subject;
};

Interpreter chooseInterpreter() {
    if (const char* named = std::getenv("COMSPEC"); named != nullptr && *named != '\0') {
        return {named, std::string(named) + " (named by COMSPEC)"};
    }
    const std::string own = helperProgramPath("command").string();
    if (own.empty()) {
        return {{}, "the command interpreter (COMSPEC is not set)"};
    }
    return {own, own + " (COMSPEC is not set)"};
}

}  // namespace

void runCommand(std::string_view commandLine) {
    const Interpreter interpreter = chooseInterpreter();
    if (commandLine.size() > maxCommandLineChars) {
        reportFatalError(dosMessage(DosError::illegalFunctionCall),
                         {interpreter.subject, "run",
                          "the command line is longer than " + std::to_string(maxCommandLineChars) + " characters"});
    }
    if (interpreter.path.empty()) {
        reportFatalError(dosMessage(DosError::illegalFunctionCall),
                         {interpreter.subject, "run", "this program's own folder is unknown"});
    }
    const int error = runInterpreter(interpreter.path, commandLine);
    if (error != 0) {
        failWithHostError(error, FileOperation::run, interpreter.subject, "run");
    }
}
