/*
 * Converts between one colour number per pixel and four bit planes stored one after another, each
 * plane holding one bit of every pixel. Both functions use the same byte and bit positions, so a
 * block survives the round trip when the width is a multiple of 8 and the block holds exactly four
 * planes.
 */
#pragma once
// Sprite blocks to pixels and back, until the shared plane layout is in place.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline std::vector<std::uint8_t> decodeSpriteBlock(std::span<const std::uint8_t> block, int width, int height) {
    const int bytesPerRow = width / 8;
    const std::size_t planeBytes = static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the byte's highest bit. With width 16, the pixel at x 10, y 3
            // is in byte 3 * 2 + 1 = 7 of the plane, under mask 0x20.
            const std::size_t at = static_cast<std::size_t>(y * bytesPerRow + x / 8);
            const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
            int colour = 0;
            for (int plane = 0; plane < 4; ++plane) {
                const std::size_t index = plane * planeBytes + at;
                // Bytes past the end of a short block count as 0 instead of being read. Bits set
                // in planes 0 and 2 give colour 1 + 4 = 5.
                if (index < block.size() && (block[index] & mask) != 0) {
                    colour |= 1 << plane;
                }
            }
            pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(colour);
        }
    }
    return pixels;
}

inline std::vector<std::uint8_t> encodeSpriteBlock(std::span<const std::uint8_t> pixels, int width, int height) {
    const int bytesPerRow = width / 8;
    const std::size_t planeBytes = static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> block(planeBytes * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The caller must supply at least width x height pixels. Only the low four bits are
            // stored, so 18 would come back as 2.
            const int colour = pixels[static_cast<std::size_t>(y * width + x)];
            const std::size_t at = static_cast<std::size_t>(y * bytesPerRow + x / 8);
            for (int plane = 0; plane < 4; ++plane) {
                if (((colour >> plane) & 1) != 0) {
                    block[plane * planeBytes + at] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
                }
            }
        }
    }
    return block;
}
