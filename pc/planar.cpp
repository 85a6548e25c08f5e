/*
 * Converts pictures between one byte per pixel and the four-plane sprite block, in both
 * directions. Both functions visit the pixels row by row and find each one at the same byte offset
 * in all four planes, with plane p starting p * planeBytes into the block. The width must be a
 * multiple of eight, since a row takes width / 8 bytes, rounded down. A 16 x 16 sprite has 32
 * bytes a plane, so its planes start at 0, 32, 64 and 96.
 */
#include "pc/planar.h"

#include <cstddef>

namespace {

std::size_t planeBytesOf(int width, int height) {
    return static_cast<std::size_t>(width / pixelsPerPlaneByte) * static_cast<std::size_t>(height);
}

}  // namespace

std::vector<std::uint8_t> decodeSpriteBlock(std::span<const std::uint8_t> block, int width, int height) {
    const std::size_t planeBytes = planeBytesOf(width, height);
    const int bytesPerRow = width / pixelsPerPlaneByte;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto offset = static_cast<std::size_t>(planarByteOffset(bytesPerRow, x, y));
            std::array<std::uint8_t, planeCount> bytes{};
            for (int plane = 0; plane < planeCount; ++plane) {
                const std::size_t at = static_cast<std::size_t>(plane) * planeBytes + offset;
                // Checked for each plane, so a block that ends early loses only the colour bits of
                // its later planes.
                bytes[plane] = at < block.size() ? block[at] : std::uint8_t{0};
            }
            pixels.push_back(static_cast<std::uint8_t>(planarColour(bytes, planarBitMask(x))));
        }
    }
    return pixels;
}

std::vector<std::uint8_t> encodeSpriteBlock(std::span<const std::uint8_t> pixels, int width, int height) {
    const std::size_t planeBytes = planeBytesOf(width, height);
    const int bytesPerRow = width / pixelsPerPlaneByte;
    std::vector<std::uint8_t> block(planeBytes * planeCount, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t index =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            // Indices rise by one from pixel to pixel, so once the input has run out no later
            // pixel can exist; the rest of the block stays 0.
            if (index >= pixels.size()) {
                return block;
            }
            const auto offset = static_cast<std::size_t>(planarByteOffset(bytesPerRow, x, y));
            std::array<std::uint8_t*, planeCount> bytes{};
            for (int plane = 0; plane < planeCount; ++plane) {
                bytes[plane] = &block[static_cast<std::size_t>(plane) * planeBytes + offset];
            }
            setPlanarColour(bytes, planarBitMask(x), pixels[index] & 15);
        }
    }
    return block;
}
