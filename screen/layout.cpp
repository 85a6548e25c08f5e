#include "screen/layout.h"

#include <array>
#include <span>
#include <string_view>

#include "host/display.h"
#include "pc/ega.h"
#include "screen/screen_map.h"

namespace {

// Each line ends by column 40, so a line end after it advances one row only.
constexpr std::array<std::string_view, 5> titleLines{
    "Mokkalith 2", "Sprite dumper", "mok2dump team", "see README.md", " 20 Feb 2007",
};

constexpr int swatchSizePx = cellSizePx - 1;  // the second corner, relative to the first

}  // namespace

void drawPalettePanel() {
    setTextColor(textColour);
    setCursor(paletteNumberRow, paletteLabelColumn);
    writeText("Palette:", LineEnd::yes);
    for (int colour = 0; colour < displayColourCount; ++colour) {
        const int row = firstSwatchRow + colour;
        setCursor(row, swatchColumn);
        writeNumber(colour, LineEnd::yes);
        // The swatch covers the number's leading blank, so it must come after
        // it: the blank's background would otherwise paint over it.
        fillBoxRelative((swatchColumn - 1) * cellSizePx, (row - 1) * cellSizePx, swatchSizePx, swatchSizePx, colour);
    }
}

void drawKeyPanel(std::span<const std::string_view> helpLines) {
    setTextColor(textColour);
    setCursor(spriteNumberRow, spriteLabelColumn);
    writeText("Sprite:", LineEnd::yes);
    setCursorColumn(spriteLabelColumn);
    writeText(" Width:", LineEnd::yes);
    setCursorColumn(spriteLabelColumn);
    writeText("Height:", LineEnd::yes);

    setCursor(keysLabelRow, 1);
    writeText("Keys:", LineEnd::yes);
    for (const std::string_view line : helpLines) {
        writeText(line, LineEnd::yes);
    }
}

void drawTitleBlock() {
    setTextColor(textColour);
    setCursor(titleBlockRow, titleBlockColumn);
    for (const std::string_view line : titleLines) {
        setCursorColumn(titleBlockColumn);
        writeText(line, LineEnd::yes);
    }
}
