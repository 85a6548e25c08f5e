// The page's PNG reader and writer: the folder's own chunk code on stb's
// zlib streams, behind the same declarations as the libpng ones.

#include "formats/png_chunk_codec.h"
#include "formats/png_write.h"
#include "formats/read_picture.h"

Picture readPng(std::span<const std::uint8_t> bytes) { return readPngByChunks(bytes); }

std::vector<std::uint8_t> indexedPngBytes(const IndexedImage& image, const PaletteRecord& palette,
                                          std::optional<int> transparentIndex) {
    return indexedPngByChunks(image, palette, transparentIndex);
}
