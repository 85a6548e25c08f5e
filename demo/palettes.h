#pragma once
// The ten palettes of the demo folder: the classic 16 colours first, then
// designed variations that keep the classic colours' order of brightness, so
// every sprite's outline, shadow and highlight still read.

#include <array>
#include <cstdint>
#include <vector>

#include "formats/game/colour.h"
#include "formats/game/palette_bank_file.h"

namespace demo {

inline constexpr int demoPaletteCount = 10;

using Palette = std::array<Colour, paletteColourCount>;

std::array<Palette, demoPaletteCount> demoPalettes();
// The palette-bank file of the ten, every reserved byte 0.
std::vector<std::uint8_t> demoPaletteBankBytes(const std::array<Palette, demoPaletteCount>& palettes);

}  // namespace demo
