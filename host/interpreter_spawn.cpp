#include "host/interpreter_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "dos/posix/ending_signals.h"
#include "host/process_end.h"
#include "host/terminal.h"

extern char** environ;

namespace {

// The interpreter's process group while it runs, 0 otherwise; read in the
// signal handlers.
volatile std::sig_atomic_t runningGroup = 0;

// The interpreter and all it started end with the program: a signal that
// ends the viewer reaches only the viewer, since they run in a group of their own.
void endRunningGroup() {
    if (runningGroup != 0) {
        kill(-static_cast<pid_t>(runningGroup), SIGTERM);
    }
}

// Waits for the interpreter to end, the two acting as one job of the shell's:
// stopped (Ctrl+Z), the viewer stops too, and both go on at fg; ended by
// Ctrl+C or Ctrl+\, the viewer ends by the same signal.
void waitAsOneJob(pid_t child) {
    bool given = giveTerminalTo(child);
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WUNTRACED) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (WIFSTOPPED(status)) {
            const int stop = WSTOPSIG(status);
            // It read or wrote the terminal before it was lent: it has it now.
            if (given && (stop == SIGTTIN || stop == SIGTTOU) && tcgetpgrp(STDIN_FILENO) == child) {
                kill(-child, SIGCONT);
                continue;
            }
            holdLentTerminal();
            // The viewer's own stop leaves the terminal to the shell, and
            // returns once continued (or at once where stops are ignored).
            raise(SIGTSTP);
            given = giveTerminalTo(child);
            kill(-child, SIGCONT);
            continue;
        }
        takeTerminalBack();
        if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT)) {
            raise(WTERMSIG(status));
        }
        break;
    }
}

}  // namespace

int runInterpreter(const std::string& path, std::string_view commandLine) {
    std::string program = path;
    std::string switchText = "/C";
    std::string line(commandLine);
    char* arguments[] = {program.data(), switchText.data(), line.data(), nullptr};

    // Whatever the program has printed (the banner) must reach the screen
    // before the interpreter prints anything.
    std::fflush(nullptr);
    addCleanUp(endRunningGroup, InSignalHandler::safe);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own signal mask starts empty, whatever this program holds back.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    int error = 0;
    lendTerminal();
    {
        // Held until the group is known, so that a signal cannot end the
        // program between the start and the note of it.
        const EndingSignalsHeld held;
        error = posix_spawn(&child, program.c_str(), nullptr, &attributes, arguments, environ);
        posix_spawnattr_destroy(&attributes);
        if (error == 0) {
            runningGroup = child;
        }
    }
    if (error == 0) {
        waitAsOneJob(child);
        runningGroup = 0;
    } else {
        takeTerminalBack();
    }
    return error;
}
