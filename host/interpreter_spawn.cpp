#include "host/interpreter_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

int runInterpreter(const std::string& path, std::string_view commandLine) {
    std::string program = path;
    std::string switchText = "/C";
    std::string line(commandLine);
    char* arguments[] = {program.data(), switchText.data(), line.data(), nullptr};

    // Whatever the program has printed (the banner) must reach the screen
    // before the interpreter prints anything.
    std::fflush(nullptr);
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    if (error == 0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return error;
}
