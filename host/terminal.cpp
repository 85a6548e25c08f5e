#include "host/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "dos/posix/ending_signals.h"
#include "host/process_end.h"
#include "host/status_line.h"
#include "pc/terminal_keys.h"
#include "pc/type_ahead.h"

namespace {

// How long the rest of an escape sequence may take to follow its start. An Esc
// that nothing follows for this long is the Esc key itself, as terminal
// programs wait to tell them apart.
constexpr int sequenceRestWaitMs = 50;

struct TerminalState {
    bool usable = false;
    termios saved{};
    termios raw{};
    TerminalKeyDecoder decoder;
};
TerminalState terminal;
// Whether the terminal is in raw mode while the program runs; the signal
// handlers read it.
volatile std::sig_atomic_t terminalRaw = 0;
// Whether the terminal is lent, in the user's modes, to a program the viewer
// waits for; and the process group it is lent to, 0 while none has it.
volatile std::sig_atomic_t lent = 0;
volatile std::sig_atomic_t lentToGroup = 0;

// A group not in the foreground that changes the terminal is stopped by
// SIGTTOU; taking the terminal back is done with it held, as shells do.
void putOwnGroupInForeground() {
    sigset_t hold;
    sigset_t previous;
    sigemptyset(&hold);
    sigaddset(&hold, SIGTTOU);
    sigprocmask(SIG_BLOCK, &hold, &previous);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void handleSignal(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

// Raw again, unless the program runs in the background, where the terminal is
// not its to change (and reading it stops the program again until fg).
void takeTerminalRawIfForeground() {
    if (terminalRaw != 0 && lent == 0 && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &terminal.raw);
    }
}

// Ctrl+Z: the terminal as it was for as long as the program is stopped.
void stopOnSignal(int) {
    const int savedErrno = errno;
    if (terminalRaw != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
    }
    endStatusLine();
    handleSignal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Here once continued, or at once where no shell could continue the
    // program and the system ignored the stop.
    handleSignal(SIGTSTP, stopOnSignal);
    takeTerminalRawIfForeground();
    errno = savedErrno;
}

// Continued (fg), also after a stop that was not Ctrl+Z.
void continueOnSignal(int) {
    const int savedErrno = errno;
    takeTerminalRawIfForeground();
    errno = savedErrno;
}

// A signal the program was started with ignored stays ignored.
void handleUnlessIgnored(int signalNumber, void (*handler)(int)) {
    if (!startedIgnoring(signalNumber)) {
        handleSignal(signalNumber, handler);
    }
}

}  // namespace

bool enterRawTerminal() {
    if (terminalRaw != 0) {
        return true;
    }
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &terminal.saved) != 0) {
        return false;
    }
    terminal.raw = terminal.saved;
    // No line editing and no echo; Enter arrives as CR (13) as on the PC.
    // Output processing stays on, so line ends still return the carriage.
    terminal.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    terminal.raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
    terminal.raw.c_cc[VMIN] = 0;
    terminal.raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &terminal.raw) != 0) {
        return false;
    }
    terminalRaw = 1;
    terminal.usable = true;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Ctrl+C and the other ending signals restore it through the clean-ups too.
        addCleanUp(restoreTerminal, InSignalHandler::safe);
        handleUnlessIgnored(SIGTSTP, stopOnSignal);
        handleSignal(SIGCONT, continueOnSignal);
    }
    return true;
}

bool lendTerminal() {
    if (terminalRaw == 0 || tcgetpgrp(STDIN_FILENO) != getpgrp()) {
        return false;
    }
    // TCSANOW: keys typed ahead stay for whoever reads them first.
    lent = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
    return true;
}

bool giveTerminalTo(int processGroup) {
    if (lent == 0 || tcgetpgrp(STDIN_FILENO) != getpgrp()) {
        return false;
    }
    // As the user had it again: a shell may have changed it while both were stopped.
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
    // Noted first, so that a signal that ends the viewer takes it back.
    lentToGroup = processGroup;
    tcsetpgrp(STDIN_FILENO, static_cast<pid_t>(processGroup));
    return true;
}

void holdLentTerminal() {
    // Only from the group it was given to: after bg the shell has it.
    if (lentToGroup != 0 && tcgetpgrp(STDIN_FILENO) == static_cast<pid_t>(lentToGroup)) {
        putOwnGroupInForeground();
    }
    lentToGroup = 0;
}

void takeTerminalBack() {
    if (lent == 0) {
        return;
    }
    holdLentTerminal();
    lent = 0;
    takeTerminalRawIfForeground();
}

void restoreTerminal() {
    takeTerminalBack();
    if (terminalRaw != 0) {
        terminalRaw = 0;
        // Keys typed but never read are dropped rather than left for the shell.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal.saved);
    }
}

bool terminalKeysAvailable() { return terminalRaw != 0 && terminal.usable; }

namespace {

// Appends what the terminal holds, waiting at most waitMs for it to hold
// anything; false when nothing came.
bool readAvailable(std::string& bytes, int waitMs) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, waitMs) <= 0) {
        return false;
    }
    char chunk[256];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got > 0) {
        bytes.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
    if ((got < 0 && errno != EINTR && errno != EAGAIN) || (got == 0 && (input.revents & POLLHUP) != 0)) {
        terminal.usable = false;  // the terminal went away
    }
    return false;
}

void queueKeys(const std::vector<std::uint16_t>& words) {
    for (const std::uint16_t w : words) {
        typeAheadPush(w);
    }
}

}  // namespace

void readTerminalKeys(int waitMs) {
    if (!terminalKeysAvailable()) {
        return;
    }
    // Shown again after the program was stopped and continued.
    refreshStatusLine();
    std::string bytes;
    readAvailable(bytes, waitMs);
    queueKeys(decodeTerminalBytes(terminal.decoder, bytes));
    // What a read ended inside of is finished by the next bytes. An Esc that
    // nothing follows for a moment is the Esc key; a sequence that has begun
    // waits for its final byte however long it takes (over ssh or a serial
    // line its bytes can come far apart), so no part of it is taken as a key.
    while (!terminal.decoder.pending.empty()) {
        bytes.clear();
        if (!readAvailable(bytes, sequenceRestWaitMs)) {
            if (!sequenceBegun(terminal.decoder)) {
                queueKeys(finishTerminalBytes(terminal.decoder));
            }
            break;
        }
        queueKeys(decodeTerminalBytes(terminal.decoder, bytes));
    }
}

void discardTerminalInput() {
    if (terminalKeysAvailable()) {
        terminal.decoder.pending.clear();
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}
