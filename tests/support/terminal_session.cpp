#include "support/terminal_session.h"

#include "support/signal_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(30);
constexpr std::string_view eraseToLineEnd = "\x1b[K";

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

[[noreturn]] void execJob(const ProgramRun& run, int terminal) {
    // A terminal that takes escape sequences, unless the run names another.
    setenv("TERM", "xterm", 1);
    applyEnvironment(run);
    for (int fd = 0; fd < 3; ++fd) dup2(terminal, fd);
    if (terminal > 2) close(terminal);
    // Ctrl+\ dumps core by default: not into the test's folder.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (chdir(run.workingDir.c_str()) != 0) _exit(126);
    std::vector<std::string> words{run.program.string()};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// The shell's part: a session of its own with the terminal as its controlling
// terminal, the job in a process group of its own in the foreground.
[[noreturn]] void runShell(const ProgramRun& run, const char* terminalName, int events, int commands) {
    setsid();
    const int terminal = open(terminalName, O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(2);
    // Taking the terminal back while in the background must not stop the shell.
    std::signal(SIGTTOU, SIG_IGN);
    int go[2];
    if (pipe(go) != 0) _exit(2);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        close(go[1]);
        char byte = 0;
        // Only once the job owns the terminal, or its first change to it would stop it.
        if (read(go[0], &byte, 1) != 1) _exit(2);
        close(go[0]);
        close(events);
        close(commands);
        std::signal(SIGTTOU, SIG_DFL);
        execJob(run, terminal);
    }
    setpgid(job, job);
    writeAll(events, "job " + std::to_string(job) + "\n");
    tcsetpgrp(terminal, job);
    writeAll(go[1], "g");
    close(go[0]);
    close(go[1]);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) < 0) _exit(2);
        if (WIFSTOPPED(status)) {
            tcsetpgrp(terminal, getpgrp());
            writeAll(events, "stopped\n");
            char byte = 0;
            if (read(commands, &byte, 1) != 1) _exit(0);
            // "b" is bg: the terminal stays the shell's.
            if (byte != 'b') tcsetpgrp(terminal, job);
            signalProcessGroup(job, SIGCONT);
            continue;
        }
        const std::string line = WIFEXITED(status) ? "exited " + std::to_string(WEXITSTATUS(status))
                                                   : "killed " + std::to_string(WTERMSIG(status));
        writeAll(events, line + "\n");
        // The terminal stays open until the test is done with it, so that its
        // modes can still be read.
        char byte = 0;
        while (read(commands, &byte, 1) > 0) {}
        _exit(0);
    }
}

// Reads the terminal into the output for at most waitMs; false when nothing came.
bool readSome(TerminalSession& session, int waitMs) {
    pollfd input{session.master, POLLIN, 0};
    if (poll(&input, 1, waitMs) <= 0) return false;
    char chunk[4096];
    const ssize_t got = read(session.master, chunk, sizeof chunk);
    if (got <= 0) return false;  // EIO: every program on the terminal has closed it
    session.output.append(chunk, static_cast<std::size_t>(got));
    return true;
}

template <typename Done>
bool readUntil(TerminalSession& session, Done done) {
    const auto deadline = Clock::now() + patience;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        readSome(session, 50);
    }
    return true;
}

}  // namespace

TerminalSession startInTerminal(const ProgramRun& run, int columns) {
    TerminalSession session;
    session.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (session.master < 0 || grantpt(session.master) != 0 || unlockpt(session.master) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const std::string terminalName = ptsname(session.master);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(session.master, TIOCSWINSZ, &size);
    int events[2], commands[2];
    if (pipe(events) != 0 || pipe(commands) != 0) throw std::runtime_error("pipe failed");
    session.shell = fork();
    if (session.shell < 0) throw std::runtime_error("fork failed");
    if (session.shell == 0) {
        close(session.master);
        close(events[0]);
        close(commands[1]);
        runShell(run, terminalName.c_str(), events[1], commands[0]);
    }
    close(events[1]);
    close(commands[0]);
    session.jobEvents = events[0];
    session.shellCommands = commands[1];
    const std::string started = waitForJob(session);
    session.job = started.starts_with("job ") ? std::stoi(started.substr(4)) : -1;
    return session;
}

void typeOnTerminal(TerminalSession& session, std::string_view bytes) { writeAll(session.master, bytes); }

bool waitForOutput(TerminalSession& session, std::string_view text, std::size_t from) {
    return readUntil(session, [&] { return session.output.find(text, from) != std::string::npos; });
}

bool waitForStatus(TerminalSession& session, std::string_view text) {
    return readUntil(session, [&] { return lastStatusLine(session.output) == text; });
}

void readUntilQuiet(TerminalSession& session, int waitMs) {
    while (readSome(session, waitMs)) {}
}

std::string waitForJob(TerminalSession& session, int waitMs) {
    std::string line;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (Clock::now() < deadline) {
        // The terminal is read meanwhile, so that a job writing to it never blocks.
        readSome(session, 0);
        pollfd input{session.jobEvents, POLLIN, 0};
        if (poll(&input, 1, 50) <= 0) continue;
        char byte = 0;
        if (read(session.jobEvents, &byte, 1) != 1) return line;
        if (byte == '\n') return line;
        line += byte;
    }
    return "";
}

void continueJob(TerminalSession& session) { writeAll(session.shellCommands, "c"); }

void continueJobInBackground(TerminalSession& session) { writeAll(session.shellCommands, "b"); }

void resizeTerminal(TerminalSession& session, int columns) {
    winsize size{};
    ioctl(session.master, TIOCGWINSZ, &size);
    size.ws_col = static_cast<unsigned short>(columns);
    // The foreground job hears of it by SIGWINCH.
    ioctl(session.master, TIOCSWINSZ, &size);
}

termios terminalModes(const TerminalSession& session) {
    // The master's terminal modes are the ones the program's side has.
    termios modes{};
    tcgetattr(session.master, &modes);
    return modes;
}

std::string describeModes(const termios& modes) {
    return std::string((modes.c_lflag & ECHO) ? "echo" : "no echo") + ((modes.c_lflag & ICANON) ? ", lines" : ", raw");
}

void closeTerminalSession(TerminalSession& session) {
    if (session.shell > 0) {
        close(session.shellCommands);
        close(session.master);
        // The job ends with the terminal's hang-up; the shell once it has seen that.
        int status = 0;
        waitpid(session.shell, &status, 0);
        close(session.jobEvents);
        session.shell = -1;
    }
}

std::string lastStatusLine(std::string_view output) {
    const std::size_t end = output.rfind(eraseToLineEnd);
    if (end == std::string_view::npos) return "";
    const std::size_t start = output.rfind('\r', end);
    return std::string(output.substr(start == std::string_view::npos ? 0 : start + 1,
                                     end - (start == std::string_view::npos ? 0 : start + 1)));
}
