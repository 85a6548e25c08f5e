#include "support/running_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

RunningProgram startProgram(const ProgramRun& run, const std::filesystem::path& logStem) {
    std::signal(SIGPIPE, SIG_IGN);
    RunningProgram program;
    program.outputFile = logStem.string() + ".out";
    program.errorFile = logStem.string() + ".err";
    int input[2];
    if (pipe(input) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int out = open(program.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(program.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) {
            _exit(126);
        }
        dup2(input[0], 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const int fd : {input[0], input[1], out, err}) {
            close(fd);
        }
        execInChild(run);
    }
    close(input[0]);
    program.pid = child;
    program.input = input[1];
    return program;
}

void sendInput(RunningProgram& program, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = write(program.input, bytes.data() + written, bytes.size() - written);
        if (put <= 0) {
            throw std::runtime_error("the program no longer reads its input");
        }
        written += static_cast<std::size_t>(put);
    }
}

ProgramResult finishProgram(RunningProgram& program) {
    ProgramResult result;
    if (program.input >= 0) {
        close(program.input);
        program.input = -1;
    }
    if (program.pid > 0) {
        int status = 0;
        waitpid(program.pid, &status, 0);
        program.pid = -1;
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    result.standardOutput = fileText(program.outputFile);
    result.standardError = fileText(program.errorFile);
    return result;
}

bool waitForFileSize(const std::filesystem::path& path, std::uintmax_t bytes, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (std::filesystem::file_size(path, error) == bytes && !error) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
