#pragma once
// A small bitmap font, drawn as outlined, shaded letters: single glyphs that
// fill their cell, and words on banners.

#include <string_view>

#include "demo/canvas.h"
#include "demo/rng.h"
#include "demo/shading.h"

namespace demo {

inline constexpr int letterColumns = 5;
inline constexpr int letterRows = 7;

// One character, scaled to fit the canvas, on the background.
void drawGlyphCell(Canvas& canvas, char character, const Ramp& ramp);
// The glyph that the n-th cell of a run of letter cells shows.
char glyphForCell(int positionInRun, int cellWidth, int cellHeight);
// A plaque or ribbon with the word centred on it.
void drawBanner(Canvas& canvas, std::string_view word, Rng& rng);
// A word for a banner of this size, picked by the generator.
std::string_view bannerWord(Rng& rng, int width, int height);

}  // namespace demo
