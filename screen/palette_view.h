#pragma once
// A palette on show: its number in the top right corner and its colours in
// the display's registers.

#include <cstdint>

#include "palette/palette_bank.h"

void applyPalette(const PaletteRecord& palette, std::int16_t paletteNumber);
