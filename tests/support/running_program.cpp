/*
 * Runs a program on a pseudo-terminal with its output going to files, types at it, and collects
 * its exit status and output at the end. startOnTerminal fills a RunningProgram whose pid and
 * terminal the later calls use; finishProgram reaps the child, closes the terminal and sets both
 * to -1. The output files are read only once the child has been reaped.
 */
#include "support/running_program.h"
#include "support/signal_process.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(20);

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

RunningProgram startOnTerminal(const ProgramRun& run, const std::filesystem::path& logStem) {
    RunningProgram program;
    program.outputFile = logStem.string() + ".out";
    program.errorFile = logStem.string() + ".err";
    // O_NOCTTY keeps the new terminal from becoming the test process's own controlling terminal.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const std::string typedSide = ptsname(terminal);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // TIOCSCTTY below needs a session leader without a controlling terminal, so the child
        // first gets a session of its own.
        setsid();
        const int in = open(typedSide.c_str(), O_RDWR);
        const int out = open(program.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(program.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) {
            // _exit skips the exit handlers and unflushed stdio buffers that fork copied from the
            // parent.
            _exit(126);
        }
        ioctl(in, TIOCSCTTY, 0);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const int fd : {terminal, in, out, err}) {
            close(fd);
        }
        execInChild(run);
    }
    program.pid = child;
    program.terminal = terminal;
    return program;
}

void typeAt(RunningProgram& program, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than offered: if it takes 4 of 10, the next turn offers the 6
        // from offset 4.
        const ssize_t put = write(program.terminal, bytes.data() + written, bytes.size() - written);
        if (put <= 0) {
            throw std::runtime_error("the terminal takes no more keys");
        }
        written += static_cast<std::size_t>(put);
    }
}

ProgramResult finishProgram(RunningProgram& program, int seconds) {
    ProgramResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (program.pid > 0) {
        if (waitpid(program.pid, &status, WNOHANG) == program.pid) {
            // A program ended by a signal has no exit status of its own and is given -1.
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            program.pid = -1;
        } else if (std::chrono::steady_clock::now() > deadline) {
            signalProcess(program.pid, SIGKILL);
            // Reaps the killed child so that no zombie stays; exitStatus keeps the value
            // ProgramResult starts with.
            waitpid(program.pid, &status, 0);
            program.pid = -1;
        } else {
            std::this_thread::sleep_for(pollInterval);
        }
    }
    if (program.terminal >= 0) {
        close(program.terminal);
        program.terminal = -1;
    }
    result.standardOutput = fileText(program.outputFile);
    result.standardError = fileText(program.errorFile);
    return result;
}

bool waitForFileSize(const std::filesystem::path& path, std::uintmax_t bytes, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        // On failure file_size returns the largest uintmax_t, so error is checked too; a file not
        // there yet just means another poll.
        if (std::filesystem::file_size(path, error) == bytes && !error) {
            return true;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return false;
}
