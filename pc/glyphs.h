#pragma once
// The 8 x 8 glyphs of code page 437, made at build time from a console font.

#include <array>
#include <cstdint>

inline constexpr int glyphCount = 256;
inline constexpr int glyphRows = 8;

// Row 0 at the top; bit 7 of a row is its leftmost pixel.
using Glyph = std::array<std::uint8_t, glyphRows>;

extern const std::array<Glyph, glyphCount> cp437Glyphs;
