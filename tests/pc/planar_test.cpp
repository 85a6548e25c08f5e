/*
 * Checks the planar layout from three sides: the address and bit of a pixel, sprite blocks turned
 * into pixels and back, and the same blocks shown on the emulated screen. A block holds plane 0
 * whole, then planes 1, 2 and 3, with the leftmost pixel in a byte's top bit. The last test links
 * this to the card by storing a block through the map mask and comparing planePixel with the
 * decoder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/ega.h"
#include "pc/planar.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Planar, PixelAddressAndBit) {
    struct Case {
        int bytesPerRow, x, y, offset;
        std::uint8_t mask;
    };
    // The offset is bytesPerRow * y + x / 8 and the mask is 80h shifted right by x % 8. For the
    // last case that is 2 * 3 + 1 = 7 and 80h >> 1 = 40h.
    const Case cases[] = {
        {40, 0, 0, 0, 0x80}, {40, 7, 0, 0, 0x01}, {40, 8, 0, 1, 0x80}, {40, 319, 199, 7999, 0x01}, {2, 9, 3, 7, 0x40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(planarByteOffset(c.bytesPerRow, c.x, c.y), c.offset) << c.x << "," << c.y;
        EXPECT_EQ(planarBitMask(c.x), c.mask) << c.x;
    }
}

TEST(Planar, SpriteBlocksDecodePlaneByPlane) {
    struct Case {
        const char* what;
        int width, height;
        Bytes block, pixels;
    };
    // In the 16 by 2 case each plane takes four bytes. Plane 0 has 01h as the second byte of row
    // 0, so pixel 15 is colour 1; plane 3 starts with FFh, so pixels 0 to 7 are colour 8.
    const Case cases[] = {
        {"bit p of a colour from plane p", 8, 1, {0x80, 0x40, 0x20, 0x10}, {1, 2, 4, 8, 0, 0, 0, 0}},
        {"colour 15 and the rightmost pixel", 8, 1, {0x81, 0x80, 0x80, 0x80}, {15, 0, 0, 0, 0, 0, 0, 1}},
        // Two rows of two bytes: each plane holds its rows back to back.
        {"rows and byte columns",
         16,
         2,
         {0x00, 0x01, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF},
         {8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8}},
        {"missing bytes read as 0", 8, 1, {0xFF}, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeSpriteBlock(c.block, c.width, c.height), c.pixels) << c.what;
    }
}

TEST(Planar, EncodingIsTheInverseOfDecoding) {
    Bytes pixels(24 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The i / 5 term shifts the colours along, since i * 7 alone would repeat every 16 pixels.
        pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 5) % 16);
    }
    const Bytes block = encodeSpriteBlock(pixels, 24, 3);
    // Four bits per pixel make half a byte each: 72 pixels give 36 bytes, nine per plane.
    ASSERT_EQ(block.size(), 24u * 3 / 2);
    EXPECT_EQ(decodeSpriteBlock(block, 24, 3), pixels);
    // Only a colour's four bits reach the planes.
    EXPECT_EQ(encodeSpriteBlock(Bytes{0xF3, 0, 0, 0, 0, 0, 0, 0}, 8, 1), (Bytes{0x80, 0x80, 0, 0}));
}

// The screen reads its planes by the same rule: a block stored plane by plane
// into display memory shows the decoded pixels.
TEST(Planar, TheScreenShowsWhatDecodingGives) {
    resetEgaCard();
    constexpr int width = 16, height = 4;
    Bytes block(width / 8 * height * planeCount);
    for (std::size_t i = 0; i < block.size(); ++i) {
        // The multiplier is odd, so the 32 bytes all differ after being cut to eight bits, and a
        // swapped plane, row or column changes the picture.
        block[i] = static_cast<std::uint8_t>(i * 53 + 17);
    }
    std::size_t next = 0;
    for (int plane = 0; plane < planeCount; ++plane) {
        outPort(sequencerIndexPort, mapMaskRegister);
        // Opens one plane at a time; with more bits set, the same byte would land in several
        // planes.
        outPort(sequencerDataPort, static_cast<std::uint8_t>(1u << plane));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; x += pixelsPerPlaneByte) {
                // The block is read straight through, two bytes per row, while the screen offset
                // moves on by a whole screen row for each y.
                storeDisplayByte(static_cast<std::uint16_t>(planarByteOffset(bytesPerPlaneRow, x, y)), block[next++]);
            }
        }
    }
    const Bytes pixels = decodeSpriteBlock(block, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(planePixel(x, y), pixels[static_cast<std::size_t>(y * width + x)]) << x << "," << y;
        }
    }
}

}  // namespace
