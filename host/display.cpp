/*
 * Keeps one stage flag that decides where text goes: to the console in the text stage, to the
 * card's cells in the graphics stage. The number writers format and hand on to writeText, and both
 * box calls meet in fillBox. Entering graphics starts the window, host service and status line;
 * restoring undoes them.
 */
#include "host/display.h"

#include <cstdio>
#include <string>

#include "host/host_service.h"
#include "host/host_window.h"
#include "host/process_end.h"
#include "host/status_line.h"
#include "pc/ega.h"

namespace {

enum class DisplayStage { text, graphics };

DisplayStage displayStage = DisplayStage::text;

void writeToConsole(std::string_view text, LineEnd lineEnd) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (lineEnd == LineEnd::yes) {
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

void tellNoWindowOnce(const std::string& reason) {
    static bool told = false;
    if (!told) {
        told = true;
        writeBelowStatusLine("mok2dump: running without a window: " + reason + "\n");
    }
}

}  // namespace

void enterGraphicsMode() {
    resetEgaCard();
    // Set whether or not a window opens: without one, text still goes to the cells.
    displayStage = DisplayStage::graphics;
    homeTextCursor();
    std::string reason;
    const bool windowOpen = openHostWindow(reason);
    if (!windowOpen) {
        tellNoWindowOnce(reason);
    }
    addCleanUp(restoreStartupMode, InSignalHandler::unsafe);
    startHostService(windowOpen);
    startStatusLine(windowOpen);
}

bool graphicsModeActive() { return displayStage == DisplayStage::graphics; }

void restoreStartupMode() {
    // A second call, such as the clean-up after an explicit one, does nothing.
    if (displayStage != DisplayStage::graphics) {
        return;
    }
    // Stopped in the reverse order of their start.
    stopStatusLine();
    stopHostService();
    closeHostWindow();
    resetEgaCard();
    displayStage = DisplayStage::text;
    resetTextScreen();
}

void writeText(std::string_view text, LineEnd lineEnd) {
    if (displayStage == DisplayStage::graphics) {
        drawTextCells(text, lineEnd);
        serviceHost();
    } else {
        writeToConsole(text, lineEnd);
    }
}

void writeNumber(int number, LineEnd lineEnd) {
    // The sign's place holds a blank for numbers that are not negative.
    const long long value = number;
    char text[24];
    // The wider type lets -2147483648 be negated without overflow; -5 gives "-5 ".
    std::snprintf(text, sizeof text, "%c%lld ", value < 0 ? '-' : ' ', value < 0 ? -value : value);
    writeText(text, lineEnd);
}

void writeNumberField(int number, LineEnd lineEnd) {
    char text[16];
    // Three is a minimum width: 1234 is written whole, in four characters.
    std::snprintf(text, sizeof text, "%3d", number);
    writeText(text, lineEnd);
}

void fillBox(int x1, int y1, int x2, int y2, int colour) {
    drawBox(x1, y1, x2, y2, colour);
    serviceHost();
}

// With both corners included, a dx of 7 covers 8 columns.
void fillBoxRelative(int x1, int y1, int dx, int dy, int colour) { fillBox(x1, y1, x1 + dx, y1 + dy, colour); }
