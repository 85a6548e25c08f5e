#pragma once
// Indexed PNG that keeps the game's colour numbers: colour type 3, 4 bits a
// pixel, a palette chunk of exactly the palette's 16 entries in their order,
// each pixel value the sprite's own colour number.

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/game/indexed_image.h"
#include "formats/game/palette_bank_file.h"

// The whole file. With a transparent index, a transparency chunk makes that
// index alone transparent; no index is moved. Throws FormatError if libpng fails.
std::vector<std::uint8_t> indexedPngBytes(const IndexedImage& image, const PaletteRecord& palette,
                                          std::optional<int> transparentIndex);

// The same picture in another palette. Only the palette chunk depends on the
// palette, so this patches it (and its checksum) instead of packing the
// pixels again: the ten files of a sprite cost one compression.
std::vector<std::uint8_t> withPngPalette(std::vector<std::uint8_t> png, const PaletteRecord& palette);
