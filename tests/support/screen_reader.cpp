/*
 * Turns screen pixels back into characters. For each cell, cellColour finds its single colour,
 * patternOf makes a bitmap of the pixels in that colour, and characterIn looks the bitmap up among
 * glyphs drawn once by the screen's own text output. Rows and columns count from 1, pixels from 0.
 */
#include "support/screen_reader.h"

#include <array>
#include <cstdint>
#include <optional>

#include "host/display.h"
#include "pc/ega.h"
#include "pc/text_screen.h"

namespace {

using CellPattern = std::array<std::uint8_t, cellSizePx>;  // a bit a pixel, bit 7 leftmost

CellPattern patternOf(int row, int column, int colour) {
    CellPattern pattern{};
    for (int y = 0; y < cellSizePx; ++y) {
        for (int x = 0; x < cellSizePx; ++x) {
            if (readPixel((column - 1) * cellSizePx + x, (row - 1) * cellSizePx + y) == colour) {
                // The leftmost pixel, x 0, sets 0x80 and x 7 sets 0x01.
                pattern[y] |= static_cast<std::uint8_t>(0x80 >> x);
            }
        }
    }
    return pattern;
}

// The glyph of every character, as the screen's own text output draws it;
// the screen is put back as it was afterwards.
const std::array<CellPattern, 256>& glyphPatterns() {
    static const std::array<CellPattern, 256> patterns = [] {
        std::array<CellPattern, 256> result{};
        // The glyphs are drawn over the live screen at row 1, column 1, so the card's state and
        // the cursor are saved first. This happens once, at the first cell that needs matching.
        const EgaCard saved = ega;
        const int row = textScreen.cursor.row, column = textScreen.cursor.column;
        setTextColor(15);
        for (int code = 0; code < 256; ++code) {
            setCursor(1, 1);
            const char c = static_cast<char>(code);
            writeText(std::string_view(&c, 1), LineEnd::no);
            result[code] = patternOf(1, 1, 15);
        }
        ega = saved;
        setCursor(row, column);
        return result;
    }();
    return patterns;
}

std::optional<char> characterIn(int row, int column) {
    const int colour = cellColour(row, column);
    if (colour < 0) {
        return std::nullopt;
    }
    const CellPattern pattern = patternOf(row, column, colour == 0 ? 15 : colour);
    // Blank cells read as the space, not as one of the other empty glyphs.
    if (colour == 0) {
        return ' ';
    }
    const auto& glyphs = glyphPatterns();
    // Where several characters share a glyph, the lowest code wins. The space is left out because
    // blank cells were answered above.
    for (int code = 1; code < 256; ++code) {
        if (code != ' ' && glyphs[code] == pattern) {
            return static_cast<char>(code);
        }
    }
    return std::nullopt;
}

}  // namespace

int cellColour(int row, int column) {
    int found = 0;
    for (int y = 0; y < cellSizePx; ++y) {
        for (int x = 0; x < cellSizePx; ++x) {
            const int colour = readPixel((column - 1) * cellSizePx + x, (row - 1) * cellSizePx + y);
            // Colour 0 counts as background, so a cell of 0 and 14 gives 14, while one of 14 and
            // 15 gives -1.
            if (colour != 0 && found != 0 && colour != found) {
                return -1;
            }
            if (colour != 0) found = colour;
        }
    }
    return found;
}

std::string readTextRow(int row, int firstColumn, int lastColumn) {
    std::string text;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        // One character per column, so text[i] is column firstColumn + i.
        text += characterIn(row, column).value_or('?');
    }
    return text;
}
