#pragma once
// PNG by this folder's own chunk code, on stb's zlib streams: the web page's
// codec, where libpng is not to be had. It reads what the libpng reader
// reads, to the same pixels, colour numbers and palette, and writes the same
// chunks as the libpng writer; only the deflated image data differs.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/game/indexed_image.h"
#include "formats/game/palette_bank_file.h"
#include "formats/read_picture.h"

Picture readPngByChunks(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> indexedPngByChunks(const IndexedImage& image, const PaletteRecord& palette,
                                             std::optional<int> transparentIndex);
