// The BMP reader against files of each depth and row order made by hand, and
// against the ways a BMP can be one this reader does not take.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "formats/read_picture.h"
#include "toolkit/picture_fixtures.h"

namespace {

using ::testing::HasSubstr;

// Describes BMP files as BmpRecipe values, has makeBmp lay out their bytes, and compares what
// readBmp returns with the recipe. Two builders supply the recipes: indexedRecipe for depths with
// a colour table, and directRecipe, which reuses its shape for pixels that hold their own colour.
// Recipe values are in top-row-first order whatever the stored order, so they compare with the
// picture index by index. The last test overwrites single header fields of a sound file and
// matches the reason given for each refusal.
constexpr int width = 7;  // rows of every depth end with padding
constexpr int height = 3;

// The casts keep the low byte of each shift, so 0x80123456 gives red 0x12, green 0x34, blue 0x56,
// and alpha 0x80 or, without alpha, 255.
Colour fromPacked(std::uint32_t argb, bool withAlpha) {
    return {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb),
            withAlpha ? std::uint8_t(argb >> 24) : std::uint8_t{255}};
}

BmpRecipe indexedRecipe(int bits, bool topDown) {
    BmpRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.bitsPerPixel = bits;
    recipe.topDown = topDown;
    const int entries = 1 << bits;
    for (int e = 0; e < entries; ++e) {
        // Gives every entry a colour of its own, with unequal steps in red, green and blue so that
        // swapped channels show. From entry 239 the sum spills into the fourth byte, which
        // fromPacked drops when alpha is not asked for.
        recipe.colourTable.push_back(std::uint32_t(e) * 0x010203 + 0x100000);
    }
    for (int i = 0; i < width * height; ++i) {
        // The remainder keeps each value inside the table. With 4 bits the top row is 3, 8, 13, 2,
        // 7, 12, 1.
        recipe.values.push_back(std::uint32_t((i * 5 + 3) % entries));
    }
    return recipe;
}

BmpRecipe directRecipe(int bits, bool topDown) {
    BmpRecipe recipe = indexedRecipe(1, topDown);
    recipe.bitsPerPixel = bits;
    recipe.colourTable.clear();
    recipe.values.clear();
    for (int i = 0; i < width * height; ++i) {
        // The largest product, for i = 20, is 0xC8DCF0 and does not reach the top byte. Every
        // pixel thus has 0x80 there, which tells a reader that takes it as alpha from one that
        // gives 255.
        recipe.values.push_back(0x80000000u + std::uint32_t(i) * 0x0A0B0C);
    }
    return recipe;
}

TEST(BmpRead, EveryDepthReadsTopRowFirstWhicheverWayItIsStored) {
    for (const int bits : {1, 4, 8, 24, 32}) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + (topDown ? "top-down" : "bottom-up"));
            const BmpRecipe recipe = bits <= 8 ? indexedRecipe(bits, topDown) : directRecipe(bits, topDown);
            const Picture picture = readBmp(makeBmp(recipe));
            ASSERT_EQ(picture.width, width);
            ASSERT_EQ(picture.height, height);
            ASSERT_EQ(picture.pixels.size(), std::size_t(width * height));
            // Colour numbers exist only up to 8 bits; for 24 and 32 bits both they and the file's
            // colours must be empty.
            EXPECT_EQ(picture.indices.empty(), bits > 8);
            EXPECT_EQ(picture.fileColours.size(), recipe.colourTable.size());
            for (std::size_t i = 0; i < recipe.values.size(); ++i) {
                const std::uint32_t value = recipe.values[i];
                if (bits <= 8) {
                    EXPECT_EQ(picture.indices[i], value) << "pixel " << i;
                    EXPECT_EQ(picture.pixels[i], fromPacked(recipe.colourTable[value], false));
                } else {
                    // A plain 32-bit BMP's fourth byte is not alpha.
                    EXPECT_EQ(picture.pixels[i], fromPacked(value, false)) << "pixel " << i;
                }
            }
        }
    }
}

TEST(BmpRead, ThirtyTwoBitsWithStandardMasksCarryAlpha) {
    for (const std::uint32_t headerBytes : {40u, 108u, 124u}) {
        SCOPED_TRACE("header of " + std::to_string(headerBytes) + " bytes");
        BmpRecipe recipe = directRecipe(32, false);
        recipe.headerBytes = headerBytes;
        recipe.compression = 3;
        recipe.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
        // The 40-byte header comes with three masks and names no alpha, so its pixels must read as
        // opaque. The longer headers have a fourth mask, and there the 0x80 must come through.
        if (headerBytes > 40) {
            recipe.masks.push_back(0xFF000000);
        }
        const Picture picture = readBmp(makeBmp(recipe));
        for (std::size_t i = 0; i < recipe.values.size(); ++i) {
            EXPECT_EQ(picture.pixels[i], fromPacked(recipe.values[i], headerBytes > 40)) << "pixel " << i;
        }
    }
}

TEST(BmpRead, AShortColourTableIsHonoured) {
    BmpRecipe recipe = indexedRecipe(8, false);
    recipe.colourTable.resize(20);
    recipe.coloursUsed = 20;
    // Values must stay below the shortened table or the file would be refused. Pixel 4 was 4 * 5 +
    // 3 = 23 and becomes 3.
    for (std::uint32_t& value : recipe.values) {
        value %= 20;
    }
    const Picture picture = readBmp(makeBmp(recipe));
    EXPECT_EQ(picture.fileColours.size(), 20u);
    EXPECT_EQ(picture.indices[4], recipe.values[4]);
}

TEST(BmpRead, WhatItDoesNotTakeIsRefusedWithTheReason) {
    const std::vector<std::uint8_t> good = makeBmp(indexedRecipe(4, false));
    // Overwrites bytes in a copy without changing its length, so the patch has to fit inside the
    // file. Header fields are stored low byte first: patching just the first byte of a small
    // number is enough.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at));
        return file;
    };
    BmpRecipe oddMasks = directRecipe(32, false);
    oddMasks.compression = 3;
    // Red and blue change places here; the reader takes the standard order only.
    oddMasks.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    BmpRecipe fewColours = indexedRecipe(4, false);
    // The pixels still use all 16 numbers. Pixel 0 is 3, the first one beyond a table of two, and
    // the one the message names.
    fewColours.colourTable.resize(2);
    fewColours.coloursUsed = 2;

    // Some values sit right at a limit: 17 colours where 4 bits allow 16, and pixels said to start
    // at 114 while the table's 16 entries of four bytes run from 54 to 118. The most negative
    // height is a case of its own because its positive counterpart does not fit in 32 signed bits.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"no signature", patched(0, {'P', 'K'}), "not a BMP file"},
        {"empty", {}, "not a BMP file"},
        {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), "ends inside its header"},
        {"cut in the pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "ends inside its pixels"},
        {"OS/2 header", patched(14, {12, 0, 0, 0}), "OS/2"},
        {"unknown header", patched(14, {20, 0, 0, 0}), "unknown BMP header"},
        {"run-length coded", patched(30, {2}), "compressed BMP (method 2)"},
        {"16 bits", patched(28, {16}), "16 bits a pixel is not supported"},
        {"masks on 4 bits", patched(30, {3}), "colour masks"},
        {"swapped masks", makeBmp(oddMasks), "colour masks"},
        {"two planes", patched(26, {2}), "2 planes"},
        {"zero width", patched(18, {0, 0, 0, 0}), "make no picture"},
        {"negative width", patched(18, {0xFF, 0xFF, 0xFF, 0xFF}), "make no picture"},
        {"most negative height", patched(22, {0, 0, 0, 0x80}), "make no picture"},
        {"huge", patched(18, {0, 0, 1, 0, 0, 0, 1, 0}), "too large"},
        {"too many colours", patched(46, {17}), "17 colours"},
        {"pixels inside the header", patched(10, {20}), "inside the header"},
        {"table over the pixels", patched(10, {54 + 60}), "colour table runs into the pixels"},
        {"index beyond the table", makeBmp(fewColours), "uses colour 3 of a table of 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(refusalOf(readBmp, c.bytes), HasSubstr(c.says));
    }
}

}  // namespace
