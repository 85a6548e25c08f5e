#pragma once
// Binary PPM (P6): a short text header, then each pixel's red, green and
// blue. Any picture viewer opens it and it needs no library, so screenshots,
// the demo's contact sheets and export's look-only pictures are written so.
// Nothing reads it back: it keeps no colour numbers.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/game/colour.h"
#include "formats/game/indexed_image.h"
#include "formats/game/palette_bank_file.h"

// The whole file; `pixels` holds width x height colours, top row first (alpha is not kept).
std::vector<std::uint8_t> ppmBytes(int width, int height, std::span<const Colour> pixels);

// A picture of colour numbers in the palette's colours. A PPM has no
// transparency, so the index is never given here.
std::vector<std::uint8_t> indexedPpmBytes(const IndexedImage& image, const PaletteRecord& palette,
                                          std::optional<int> transparentIndex);
