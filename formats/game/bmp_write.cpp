#include "formats/game/bmp_write.h"

#include <cstring>

std::vector<std::uint8_t> bmpFileBytes(const BmpHeader& headerTemplate, const PaletteRecord& palette, int width,
                                       int height, std::span<const std::uint8_t> pixels) {
    // Two pixels a byte; a width that is a multiple of 8 needs no row padding.
    const std::int32_t pixelBytes = width * height / 2;
    BmpHeader header = headerTemplate;
    putLittleEndian32(header, bmpFileSizeAt, static_cast<std::uint32_t>(bmpHeaderBytes + pixelBytes));
    putLittleEndian32(header, bmpWidthAt, static_cast<std::uint32_t>(width));
    putLittleEndian32(header, bmpHeightAt, static_cast<std::uint32_t>(height));
    std::memcpy(&header.bytes[bmpColourTableAt], &palette, paletteRecordBytes);

    std::vector<std::uint8_t> file(header.bytes.begin(), header.bytes.end());
    file.reserve(static_cast<std::size_t>(bmpHeaderBytes + pixelBytes));
    // Positive height: the bottom row comes first; the left pixel of each
    // pair goes in the high nibble.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; x += 2) {
            file.push_back(static_cast<std::uint8_t>(16 * row[x] + row[x + 1]));
        }
    }
    return file;
}
