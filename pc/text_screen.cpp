#include "pc/text_screen.h"

#include <algorithm>

#include "pc/ega.h"
#include "pc/glyphs.h"

TextScreen textScreen;

namespace {

constexpr int pendingWrapColumn = textColumns + 1;

// Past the last row the whole screen moves up one text row and the new last
// row is cleared to colour 0, as the BIOS teletype scrolls.
void newLine() {
    textScreen.cursor.column = 1;
    if (textScreen.cursor.row < textRows) {
        ++textScreen.cursor.row;
    } else {
        scrollPlanesUp(bytesPerPlaneRow * cellSizePx);
    }
}

// Cells are byte-aligned in the planes: each glyph row is one byte per plane.
void drawCell(int row, int column, unsigned char character, int colour) {
    const Glyph& glyph = cp437Glyphs[character];
    const int firstOffset = planarByteOffset(bytesPerPlaneRow, (column - 1) * cellSizePx, (row - 1) * cellSizePx);
    for (int line = 0; line < glyphRows; ++line) {
        storeColourByte(firstOffset + line * bytesPerPlaneRow, colour, glyph[line]);
    }
}

}  // namespace

void setTextColor(int colour) { textScreen.textColour = colour & 15; }

void setCursor(int row, int column) {
    textScreen.cursor.row = std::clamp(row, 1, textRows);
    setCursorColumn(column);
}

void setCursorColumn(int column) { textScreen.cursor.column = std::clamp(column, 1, textColumns); }

void homeTextCursor() { textScreen.cursor = TextCursor{}; }

void resetTextScreen() { textScreen = TextScreen{}; }

void drawTextCells(std::string_view text, LineEnd lineEnd) {
    for (const char c : text) {
        if (textScreen.cursor.column == pendingWrapColumn) {
            newLine();
        }
        drawCell(textScreen.cursor.row, textScreen.cursor.column, static_cast<unsigned char>(c), textScreen.textColour);
        ++textScreen.cursor.column;
    }
    if (lineEnd == LineEnd::yes) {
        newLine();
    }
}

void drawBox(int x1, int y1, int x2, int y2, int colour) {
    const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), screenWidthPx - 1);
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), screenHeightPx - 1);
    if (left > right || top > bottom) {
        return;
    }
    // Whole bytes of the planes at once, where the box covers all 8 pixels.
    for (int y = top; y <= bottom; ++y) {
        int x = left;
        for (; x <= right && x % pixelsPerPlaneByte != 0; ++x) {
            setPlanePixel(x, y, colour);
        }
        for (; x + pixelsPerPlaneByte - 1 <= right; x += pixelsPerPlaneByte) {
            storeColourByte(planarByteOffset(bytesPerPlaneRow, x, y), colour, 0xFF);
        }
        for (; x <= right; ++x) {
            setPlanePixel(x, y, colour);
        }
    }
}

int readPixel(int x, int y) { return planePixel(x, y); }
