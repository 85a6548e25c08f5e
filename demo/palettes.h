#pragma once
// The ten palettes of the demo folder: the classic 16 colours first, then
// designed variations that keep the classic colours' order of brightness, so
// every sprite's outline, shadow and highlight still read.

#include <array>
#include <cstdint>
#include <vector>

namespace demo {

inline constexpr int demoPaletteCount = 10;
inline constexpr int paletteColourCount = 16;
inline constexpr int paletteRecordBytes = 64;  // 16 x (blue, green, red, reserved)

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

using Palette = std::array<Colour, paletteColourCount>;

std::array<Palette, demoPaletteCount> demoPalettes();
// The palette-bank file: 640 bytes, each colour as blue, green, red, 0.
std::vector<std::uint8_t> paletteBankBytes(const std::array<Palette, demoPaletteCount>& palettes);

}  // namespace demo
