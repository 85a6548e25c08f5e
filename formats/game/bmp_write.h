#pragma once
// The dump files' 4-bit BMP, as the viewer writes it.

#include <cstdint>
#include <span>
#include <vector>

#include "formats/game/bmp_header.h"
#include "formats/game/palette_bank_file.h"

// The whole file: the header template with the size, width, height and
// colour table filled in, then the pixels (one colour index a byte, top row
// first) packed two a byte, high nibble first, bottom row first, each row
// padded to a multiple of 4 bytes.
std::vector<std::uint8_t> bmpFileBytes(const BmpHeader& headerTemplate, const PaletteRecord& palette, int width,
                                       int height, std::span<const std::uint8_t> pixels);
