#pragma once
// The layout of 16-colour pixels in four bit planes, as the card holds its
// screen and the game holds its sprites: one bit per pixel in each plane,
// eight pixels to a byte, the leftmost in bit 7, and bit p of a pixel's
// colour in plane p. The screen and every reader of sprite blocks use this.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int planeCount = 4;
inline constexpr int pixelsPerPlaneByte = 8;

// Where pixel (x, y) lies in a plane whose rows are bytesPerRow long.
constexpr int planarByteOffset(int bytesPerRow, int x, int y) { return y * bytesPerRow + x / pixelsPerPlaneByte; }
// Its bit within that byte.
constexpr std::uint8_t planarBitMask(int x) { return static_cast<std::uint8_t>(0x80u >> (x % pixelsPerPlaneByte)); }

// The byte plane p holds where the pixels under `pattern` have this colour and
// the others are 0: the pattern where the colour has bit p, else nothing.
constexpr std::uint8_t planeByteFor(int colour, int plane, std::uint8_t pattern) {
    return ((colour >> plane) & 1) != 0 ? pattern : std::uint8_t{0};
}

// The colour 0-15 of the pixel under `mask`, from the same byte of each plane.
constexpr int planarColour(const std::array<std::uint8_t, planeCount>& planeBytes, std::uint8_t mask) {
    int colour = 0;
    for (int plane = 0; plane < planeCount; ++plane) {
        colour |= ((planeBytes[plane] & mask) != 0 ? 1 : 0) << plane;
    }
    return colour;
}

// Sets the pixel under `mask` to the colour in the same byte of each plane.
constexpr void setPlanarColour(std::array<std::uint8_t*, planeCount> planeBytes, std::uint8_t mask, int colour) {
    for (int plane = 0; plane < planeCount; ++plane) {
        std::uint8_t& byte = *planeBytes[plane];
        byte = static_cast<std::uint8_t>(((colour >> plane) & 1) != 0 ? (byte | mask) : (byte & ~mask));
    }
}

// A sprite block: the four planes of `height` rows of width/8 bytes, back to
// back. Decoded to one colour index per pixel, row by row from the top; bytes
// the block lacks read as 0.
std::vector<std::uint8_t> decodeSpriteBlock(std::span<const std::uint8_t> block, int width, int height);
// The inverse: pixels (colour indices, only their low four bits count) to a block.
std::vector<std::uint8_t> encodeSpriteBlock(std::span<const std::uint8_t> pixels, int width, int height);
