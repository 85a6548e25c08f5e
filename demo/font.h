#pragma once
// The demo's own 5 x 7 bitmap font.

#include <array>
#include <string_view>

namespace demo {

struct GlyphBitmap {
    char character = ' ';
    std::array<std::string_view, 7> rows;  // '#' marks a set pixel, 5 columns each
};

// The bitmap of `character`, or a blank one for characters the font lacks.
const GlyphBitmap& glyphBitmap(char character);
bool glyphPixel(const GlyphBitmap& glyph, int column, int row);

}  // namespace demo
