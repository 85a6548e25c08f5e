#include "host/status_line.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "host/console.h"
#include "host/process_end.h"
#include "host/status_text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view eraseToLineEnd = "\x1b[K";

struct StatusLineState {
    bool active = false;
    bool plain = false;  // the terminal takes no escape sequences
    StatusRecord record;
    std::string shownText;  // what the line says now
    Clock::time_point lastWrite{};
};
StatusLineState status;

// Read and written in signal handlers, hence on their own.
volatile std::sig_atomic_t lineOnScreen = 0;
volatile std::sig_atomic_t widthChanged = 0;

void noteWidthChanged(int) { widthChanged = 1; }

// The terminal's width; 0 where it says none.
std::size_t terminalColumns() {
    winsize size{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// A line that wraps could not be rewritten in place: it keeps the last
// column free, so a terminal of one column gets nothing.
std::string fittedToTerminal(std::string text) {
    const std::size_t columns = terminalColumns();
    if (columns > 0 && text.size() >= columns) {
        text.resize(columns - 1u);
    }
    return text;
}

// A job in the background leaves the terminal to the one in the foreground.
// A terminal that is not the controlling one has no foreground to ask about.
bool terminalIsOurs() {
    const pid_t foreground = tcgetpgrp(STDOUT_FILENO);
    return foreground < 0 || foreground == getpgrp();
}

// What no escape sequence may be sent to: no terminal type, or a dumb one.
bool terminalIsPlain() {
    const char* type = std::getenv("TERM");
    return type == nullptr || *type == '\0' || std::string_view(type) == "dumb";
}

void writeLine(const std::string& text) {
    if (!terminalIsOurs()) {
        return;  // shown again once the program is in the foreground
    }
    const std::string fitted = fittedToTerminal(text);
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "\r" + text.
    std::string line = "\r";
    line += fitted;
    if (status.plain) {
        // Blanks over the rest of what the line said, then back to its start.
        const std::size_t before = lineOnScreen != 0 ? fittedToTerminal(status.shownText).size() : 0;
        if (before > fitted.size()) {
            line.append(before - fitted.size(), ' ');
        }
    } else {
        line += eraseToLineEnd;
    }
    // Marked first: a stop (Ctrl+Z) that comes during the write ends the line,
    // and the next refresh then draws it again.
    lineOnScreen = 1;
    status.shownText = text;
    writeWhole(STDOUT_FILENO, line);
    status.lastWrite = Clock::now();
}

enum class Pace { now, whenDue };

void update(Pace pace) {
    // Nothing until a sprite is on show, and only progress while an export runs.
    if (!status.active || !statusHasText(status.record)) {
        return;
    }
    const bool resized = widthChanged != 0;
    widthChanged = 0;
    const std::size_t columns = terminalColumns();
    std::string text = columns > 0 ? statusText(status.record, columns) : statusText(status.record);
    if (text == status.shownText && lineOnScreen != 0 && !resized) {
        return;
    }
    if (pace == Pace::whenDue && !resized && Clock::now() - status.lastWrite < statusProgressInterval) {
        return;
    }
    writeLine(text);
}

Pace paceForChange() { return statusExportRunning(status.record) ? Pace::whenDue : Pace::now; }

}  // namespace

void startStatusLine(bool windowOpen) {
    status = StatusLineState{};
    status.active = !windowOpen && !screenRedirected();
    status.plain = terminalIsPlain();
    lineOnScreen = 0;
    if (status.active) {
        addCleanUp(endStatusLine, InSignalHandler::safe);
        struct sigaction action {};
        action.sa_handler = noteWidthChanged;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &action, nullptr);
    }
}

void stopStatusLine() {
    endStatusLine();
    status.active = false;
}

void statusSpriteShown(int number, int width, int height) {
    recordSpriteShown(status.record, number, width, height);
    update(paceForChange());
}

void statusPaletteApplied(int number) {
    status.record.palette = number;
    update(paceForChange());
}

void statusMessage(std::string_view text, std::string_view shortText) {
    status.record.message = text;
    status.record.shortMessage = shortText;
    update(paceForChange());
}

void statusExportStarted(int total) { recordExportStarted(status.record, total); }

void statusExportProgress(std::string_view fileName, int written) {
    recordExportProgress(status.record, fileName, written);
    update(exportProgressShownAtOnce(status.record) ? Pace::now : Pace::whenDue);
}

void endStatusLine() {
    if (lineOnScreen != 0) {
        lineOnScreen = 0;
        if (terminalIsOurs()) {
            const ssize_t put = write(STDOUT_FILENO, "\n", 1);
            static_cast<void>(put);  // nowhere to report to
        }
    }
}

void refreshStatusLine() { update(Pace::now); }

void writeBelowStatusLine(std::string_view text) {
    endStatusLine();
    writeErrorStream(std::string(text).c_str());
}
