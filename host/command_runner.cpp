#include "host/command_runner.h"

#include "dos/rules/own_folder.h"
#include "host/dos_errors.h"
#include "host/program_end.h"
#include "host/terminal.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

// The longest line that fits DOS's command tail after "/C ".
constexpr std::size_t maxCommandLineChars = 124;

// COMSPEC when it names something; else this project's own `command`, which
// is built beside the viewer. Empty when neither can be named.
std::string interpreterPath() {
    if (const char* named = std::getenv("COMSPEC"); named != nullptr && *named != '\0') {
        return named;
    }
    const std::filesystem::path folder = ownProgramFolder();
    return folder.empty() ? std::string{} : (folder / "command").string();
}

}  // namespace

void runCommand(std::string_view commandLine) {
    if (commandLine.size() > maxCommandLineChars) {
        reportFatalError(dosMessage(DosError::illegalFunctionCall));
    }
    std::string interpreter = interpreterPath();
    if (interpreter.empty()) {
        reportFatalError(dosMessage(DosError::illegalFunctionCall));
    }
    std::string switchText = "/C";
    std::string line(commandLine);
    char* arguments[] = {interpreter.data(), switchText.data(), line.data(), nullptr};

    // Whatever the program has printed (the banner) must reach the screen
    // before the interpreter prints anything.
    std::fflush(nullptr);
    pid_t child = 0;
    const int error = posix_spawn(&child, interpreter.c_str(), nullptr, nullptr, arguments, environ);
    if (error == 0) {
        // DOS hands the exit status back unread here, and so does this.
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (error != 0) {
        reportFatalError(dosErrorMessage(error, FileOperation::run));
    }
}
