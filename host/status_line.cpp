#include "host/status_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "host/console.h"

namespace {

using Clock = std::chrono::steady_clock;

// An export writes thousands of files: its progress is shown this often.
constexpr auto progressInterval = std::chrono::milliseconds(50);
constexpr std::string_view eraseToLineEnd = "\x1b[K";

struct StatusRecord {
    int sprite = 0, width = 0, height = 0, palette = 0;
    std::string message;
    std::string exportFile;
    int exportWritten = 0, exportTotal = 0;
};

struct StatusLineState {
    bool active = false;
    StatusRecord record;
    std::string shownText;   // what the line says now
    Clock::time_point lastWrite{};
};
StatusLineState status;

// Read and written in signal handlers, hence on their own.
volatile std::sig_atomic_t lineOnScreen = 0;

bool exportRunning() { return status.record.exportTotal != 0; }

std::string statusText() {
    const StatusRecord& r = status.record;
    if (exportRunning()) {
        return "Exporting " + r.exportFile + " " + std::to_string(r.exportWritten) + "/" +
               std::to_string(r.exportTotal);
    }
    std::string text = "Sprite " + std::to_string(r.sprite) + "  " + std::to_string(r.width) + "x" +
                       std::to_string(r.height) + "  Palette " + std::to_string(r.palette);
    if (!r.message.empty()) {
        text += "  " + r.message;
    }
    return text;
}

// A line that wraps could not be rewritten in place.
std::string fittedToTerminal(std::string text) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && text.size() >= size.ws_col) {
        text.resize(size.ws_col - 1u);
    }
    return text;
}

void writeLine(const std::string& text) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "\r" + text.
    std::string line = "\r";
    line += fittedToTerminal(text);
    line += eraseToLineEnd;
    writeOutputStream(line);
    lineOnScreen = 1;
    status.shownText = text;
    status.lastWrite = Clock::now();
}

enum class Pace { now, whenDue };

void update(Pace pace) {
    if (!status.active) {
        return;
    }
    std::string text = statusText();
    if (text == status.shownText && lineOnScreen != 0) {
        return;
    }
    if (pace == Pace::whenDue && Clock::now() - status.lastWrite < progressInterval) {
        return;
    }
    writeLine(text);
}

}  // namespace

void startStatusLine(bool windowOpen) {
    status.active = !windowOpen && !screenRedirected();
    status.shownText.clear();
    lineOnScreen = 0;
}

void stopStatusLine() {
    endStatusLine();
    status.active = false;
}

void statusSpriteShown(int number, int width, int height) {
    status.record.sprite = number;
    status.record.width = width;
    status.record.height = height;
    status.record.message.clear();
    update(exportRunning() ? Pace::whenDue : Pace::now);
}

void statusPaletteApplied(int number) {
    status.record.palette = number;
    update(exportRunning() ? Pace::whenDue : Pace::now);
}

void statusMessage(std::string_view text) {
    status.record.message = text;
    update(exportRunning() ? Pace::whenDue : Pace::now);
}

void statusExportProgress(std::string_view fileName, int written, int total) {
    status.record.exportFile = fileName;
    status.record.exportWritten = written;
    status.record.exportTotal = total;
    // The first and the last are always shown.
    update(written == 1 || written == total ? Pace::now : Pace::whenDue);
    if (written == total) {
        status.record.exportTotal = 0;
    }
}

void endStatusLine() {
    if (lineOnScreen != 0) {
        lineOnScreen = 0;
        const ssize_t put = write(STDOUT_FILENO, "\n", 1);
        static_cast<void>(put);   // nowhere to report to
    }
}

void refreshStatusLine() {
    update(Pace::now);
}
