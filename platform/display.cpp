#include "platform/display.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/ega.h"
#include "platform/glyphs.h"
#include "platform/host_service.h"
#include "platform/host_window.h"

namespace {

enum class DisplayStage { text, graphics };

struct TextCursor {
    int row = 1;
    // 41 after a character in column 40: the wrap waits for the next character,
    // so that a line end there moves down one row only.
    int column = 1;
};

struct DisplayState {
    DisplayStage stage = DisplayStage::text;
    TextCursor cursor;
    int textColour = 15;
};
DisplayState display;

constexpr int pendingWrapColumn = textColumns + 1;

void writeToConsole(std::string_view text, LineEnd lineEnd) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (lineEnd == LineEnd::yes) {
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

// Past the last row the whole screen moves up one text row and the new last
// row is cleared to colour 0, as the BIOS teletype scrolls.
void scrollUpOneRow() {
    constexpr int rowBytes = bytesPerPlaneRow * cellSizePx;
    for (auto& plane : ega.planes) {
        std::copy(plane.begin() + rowBytes, plane.end(), plane.begin());
        std::fill(plane.end() - rowBytes, plane.end(), std::uint8_t{0});
    }
    ++ega.changeCount;
}

void newLine() {
    display.cursor.column = 1;
    if (display.cursor.row < textRows) {
        ++display.cursor.row;
    } else {
        scrollUpOneRow();
    }
}

// Cells are byte-aligned in the planes: each glyph row is one byte per plane,
// the glyph's bits where the colour has that plane's bit, zero elsewhere.
void drawCell(int row, int column, unsigned char character, int colour) {
    const Glyph& glyph = cp437Glyphs[character];
    const int firstOffset = (row - 1) * cellSizePx * bytesPerPlaneRow + (column - 1);
    for (int line = 0; line < glyphRows; ++line) {
        const int offset = firstOffset + line * bytesPerPlaneRow;
        for (int plane = 0; plane < planeCount; ++plane) {
            ega.planes[plane][offset] = ((colour >> plane) & 1) ? glyph[line] : std::uint8_t{0};
        }
    }
    ++ega.changeCount;
}

void writeOnScreen(std::string_view text, LineEnd lineEnd) {
    for (const char c : text) {
        if (display.cursor.column == pendingWrapColumn) {
            newLine();
        }
        drawCell(display.cursor.row, display.cursor.column, static_cast<unsigned char>(c), display.textColour);
        ++display.cursor.column;
    }
    if (lineEnd == LineEnd::yes) {
        newLine();
    }
    serviceHost();
}

void tellNoWindowOnce(const std::string& reason) {
    static bool told = false;
    if (!told) {
        told = true;
        writeErrorStream(("mok2dump: running without a window: " + reason + "\n").c_str());
    }
}

}  // namespace

void enterGraphicsMode() {
    resetEgaCard();
    display.stage = DisplayStage::graphics;
    display.cursor = TextCursor{};
    std::string reason;
    const bool windowOpen = openHostWindow(reason);
    if (!windowOpen) {
        tellNoWindowOnce(reason);
    }
    startHostService(windowOpen);
}

bool graphicsModeActive() {
    return display.stage == DisplayStage::graphics;
}

void restoreStartupMode() {
    if (display.stage != DisplayStage::graphics) {
        return;
    }
    stopHostService();
    closeHostWindow();
    resetEgaCard();
    display = DisplayState{};
}

void setTextColor(int colour) {
    display.textColour = colour & 15;
}

void setCursor(int row, int column) {
    display.cursor.row = std::clamp(row, 1, textRows);
    setCursorColumn(column);
}

void setCursorColumn(int column) {
    display.cursor.column = std::clamp(column, 1, textColumns);
}

int cursorRow() {
    return display.cursor.row;
}

int cursorColumn() {
    return display.cursor.column;
}

void writeText(std::string_view text, LineEnd lineEnd) {
    if (display.stage == DisplayStage::graphics) {
        writeOnScreen(text, lineEnd);
    } else {
        writeToConsole(text, lineEnd);
    }
}

void writeNumber(int number, LineEnd lineEnd) {
    // The sign's place holds a blank for numbers that are not negative.
    const long long value = number;
    char text[24];
    std::snprintf(text, sizeof text, "%c%lld ", value < 0 ? '-' : ' ', value < 0 ? -value : value);
    writeText(text, lineEnd);
}

void writeNumberField(int number, LineEnd lineEnd) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", number);
    writeText(text, lineEnd);
}

void fillBox(int x1, int y1, int x2, int y2, int colour) {
    const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), screenWidthPx - 1);
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), screenHeightPx - 1);
    if (left > right || top > bottom) {
        return;
    }
    // Whole bytes of the planes at once, where the box covers all 8 pixels.
    for (int y = top; y <= bottom; ++y) {
        int x = left;
        for (; x <= right && x % 8 != 0; ++x) {
            setPlanePixel(x, y, colour);
        }
        for (; x + 7 <= right; x += 8) {
            const int offset = y * bytesPerPlaneRow + x / 8;
            for (int plane = 0; plane < planeCount; ++plane) {
                ega.planes[plane][offset] = ((colour >> plane) & 1) ? std::uint8_t{0xFF} : std::uint8_t{0};
            }
        }
        for (; x <= right; ++x) {
            setPlanePixel(x, y, colour);
        }
    }
    ++ega.changeCount;
    serviceHost();
}

void fillBoxRelative(int x1, int y1, int dx, int dy, int colour) {
    fillBox(x1, y1, x1 + dx, y1 + dy, colour);
}

int readPixel(int x, int y) {
    return planePixel(x, y);
}
