/*
 * Printing and reporting the number come first; loading the registers then recolours pixels
 * already drawn without redrawing them.
 */
#include "screen/palette_view.h"

#include "host/status_line.h"
#include "screen/screen_map.h"

void applyPalette(const PaletteRecord& palette, std::int16_t paletteNumber) {
    setTextColor(textColour);
    setCursor(paletteNumberRow, paletteNumberColumn);
    writeNumber(paletteNumber, LineEnd::yes);
    statusPaletteApplied(paletteNumber);
    loadColourRegisters(palette);
}
