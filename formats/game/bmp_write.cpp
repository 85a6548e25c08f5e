#include "formats/game/bmp_write.h"

#include <algorithm>
#include <cstring>

std::vector<std::uint8_t> bmpFileBytes(const BmpHeader& headerTemplate, const PaletteRecord& palette, int width,
                                       int height, std::span<const std::uint8_t> pixels) {
    // Two pixels a byte, each row padded to whole 32-bit words as every BMP
    // reader expects: a sprite's width is a multiple of 8 and needs none,
    // but a sheet's may be any width.
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8 * 4;
    const std::size_t pixelBytes = rowBytes * std::size_t(height);
    BmpHeader header = headerTemplate;
    putLittleEndian32(header, bmpFileSizeAt, static_cast<std::uint32_t>(bmpHeaderBytes + pixelBytes));
    putLittleEndian32(header, bmpWidthAt, static_cast<std::uint32_t>(width));
    putLittleEndian32(header, bmpHeightAt, static_cast<std::uint32_t>(height));
    std::memcpy(&header.bytes[bmpColourTableAt], &palette, paletteRecordBytes);

    // Made at its whole size, then the header copied in: growing a vector made
    // of the header draws GCC 12's false bounds warning at -O3.
    std::vector<std::uint8_t> file(bmpHeaderBytes + pixelBytes, 0);
    std::copy(header.bytes.begin(), header.bytes.end(), file.begin());
    // Positive height: the bottom row comes first; the left pixel of each
    // pair goes in the high nibble.
    std::uint8_t* out = file.data() + bmpHeaderBytes;
    for (int y = height - 1; y >= 0; --y, out += rowBytes) {
        const std::uint8_t* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            out[x / 2] = static_cast<std::uint8_t>(out[x / 2] | (x % 2 == 0 ? 16 * row[x] : row[x]));
        }
    }
    return file;
}
