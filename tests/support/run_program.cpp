/*
 * Runs a program in a forked child and gathers its output and exit status. runProgram sets up
 * pipes and, if asked, a pseudo-terminal; the child wires them to its standard streams and hands
 * over to execInChild, which applies the environment, limit, user and folder before the exec.
 * Meanwhile the parent feeds input and drains both outputs in one poll loop, then reaps the child.
 * Set-up failures in execInChild show as exit status 126, a failed exec as 127.
 */
#include "support/run_program.h"

#include "support/signal_process.h"
#include "support/test_decompressor.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

// Does a single read, called after poll has reported the descriptor. End of file and a read error
// both clear open, which takes the stream out of the loop.
void drainInto(int fd, std::string& sink, bool& open) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        sink.append(buffer, static_cast<std::size_t>(got));
    } else {
        open = false;
    }
}

}  // namespace

std::filesystem::path builtProgram(const std::string& name) { return std::filesystem::path(MOK2_BIN_DIR) / name; }

// Sets no deadline, so the call lasts until the program ends. The default removal of DISPLAY and
// WAYLAND_DISPLAY applies unless the given environment sets them again.
ProgramResult runViewerIn(const std::filesystem::path& folder, const std::string& keys,
                          std::vector<std::pair<std::string, std::string>> environment) {
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    run.workingDir = folder;
    run.standardInput = keys;
    run.setEnvironment = std::move(environment);
    return runProgram(run);
}

// The order decides who wins: COMSPEC is in the default unset list, so it is removed before the
// test interpreter is set, and the run's own values come last and override both.
void applyEnvironment(const ProgramRun& run) {
    for (const std::string& name : run.unsetEnvironment) {
        unsetenv(name.c_str());
    }
    if (!testInterpreter().empty()) {
        setenv("COMSPEC", testInterpreter().c_str(), 1);
    }
    for (const auto& [name, value] : run.setEnvironment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
}

void execInChild(const ProgramRun& run) {
    applyEnvironment(run);
    if (run.fileSizeLimit) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = *run.fileSizeLimit;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(126);
        }
    }
    // Groups go before the user, because after setuid the process no longer has the right to
    // change them.
    if (run.user && (setgroups(0, nullptr) != 0 || setgid(*run.user) != 0 || setuid(*run.user) != 0)) {
        _exit(126);
    }
    // Done after the change of user, so the folder is entered with that user's rights. A relative
    // program path is then resolved from this folder.
    if (chdir(run.workingDir.c_str()) != 0) {
        _exit(126);
    }
    std::vector<std::string> words{run.program.string()};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    // These pointers lead into the strings of words, which must not change between here and the
    // exec.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

ProgramResult runProgram(const ProgramRun& run) {
    // A program that ends before reading all its keys must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2], output[2], error[2];
    if (pipe(input) != 0 || pipe(output) != 0 || pipe(error) != 0) {
        throw std::runtime_error("pipe failed");
    }
    int terminal = -1;
    std::string terminalName;
    if (run.inputFromTerminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        terminalName = ptsname(terminal);
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        // When errors go into the output, the error pipe has no writer left once both sides close
        // their ends, so it ends at once and standardError stays empty.
        dup2(run.errorIntoOutput ? output[1] : error[1], 2);
        // Replaces the input pipe already placed on descriptor 0. The parent keeps the other side
        // of the terminal open until the program has ended.
        if (run.inputFromTerminal) {
            const int keyboard = open(terminalName.c_str(), O_RDWR | O_NOCTTY);
            dup2(keyboard, 0);
            close(keyboard);
            close(terminal);
        }
        if (run.outputToNull) {
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, 1);
            close(nowhere);
        }
        // The standard streams are duplicates by now. A leftover copy of input[1] would keep the
        // program from ever seeing the end of its input.
        for (int fd : {input[0], input[1], output[0], output[1], error[0], error[1]}) {
            close(fd);
        }
        execInChild(run);
    }
    // The parent must give up the child's ends, or its own copies of the write ends would keep the
    // outputs from reaching end of file.
    close(input[0]);
    close(output[1]);
    close(error[1]);

    // Feed the keys and read both streams at once, so neither side can block.
    ProgramResult result;
    std::size_t written = 0;
    bool inputOpen = true, outputOpen = true, errorOpen = true;
    fcntl(input[1], F_SETFL, O_NONBLOCK);
    if (run.standardInput.empty()) {
        close(input[1]);
        inputOpen = false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.deadlineSeconds);
    while (outputOpen || errorOpen) {
        pollfd fds[3] = {{output[0], POLLIN, 0}, {error[0], POLLIN, 0}, {input[1], POLLOUT, 0}};
        const nfds_t count = inputOpen ? 3 : 2;
        // poll skips entries with a negative descriptor, so a finished stream no longer wakes the
        // loop.
        if (!outputOpen) fds[0].fd = -1;
        if (!errorOpen) fds[1].fd = -1;
        if (run.deadlineSeconds > 0 && std::chrono::steady_clock::now() >= deadline) {
            signalProcess(child, SIGKILL);
            break;
        }
        // With a deadline, poll wakes at least every 100 ms so that the time is checked even when
        // the program is silent; without one it waits for an event.
        if (poll(fds, count, run.deadlineSeconds > 0 ? 100 : -1) <= 0) {
            continue;
        }
        // Tests for any event, not just POLLIN: a closed pipe may report only a hang-up, and the
        // read is what then finds the end.
        if (fds[0].revents != 0) drainInto(output[0], result.standardOutput, outputOpen);
        if (fds[1].revents != 0) drainInto(error[0], result.standardError, errorOpen);
        if (inputOpen && fds[2].revents != 0) {
            const ssize_t put = write(input[1], run.standardInput.data() + written, run.standardInput.size() - written);
            if (put > 0) written += static_cast<std::size_t>(put);
            // Closing tells the program that its input is over. A write fails here, for instance,
            // when the program has closed its end, as SIGPIPE is ignored.
            if (put < 0 || written == run.standardInput.size()) {
                close(input[1]);
                inputOpen = false;
            }
        }
    }
    if (inputOpen) close(input[1]);
    close(output[0]);
    close(error[0]);
    int status = 0;
    // Also reaps a child killed at the deadline, whose status then becomes -1.
    waitpid(child, &status, 0);
    if (terminal >= 0) {
        close(terminal);
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
