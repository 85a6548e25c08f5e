/*
 * Checks the catalogue that buildCatalogue fills in against offsets, sizes and extremes written
 * out here as literals. Each test builds its own copy through builtCatalogue, so they share no
 * state and can run in any order. One test adds up the sizes, one looks at chosen entries, and one
 * sweeps the whole table for its limits.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sprites/catalogue.h"

namespace {

SpriteCatalogue builtCatalogue() {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    return catalogue;
}

TEST(Catalogue, OffsetsAreTheRunningTotalEndingAtTheDataFileSize) {
    const SpriteCatalogue catalogue = builtCatalogue();
    std::int32_t total = 0;
    // Each offset must equal the sum of the sizes before it, so sprites lie with no gap or
    // overlap: entry 0 takes 720 bytes, hence entry 1 starts at 720.
    for (int i = 0; i < spriteCount; ++i) {
        EXPECT_EQ(catalogue[i].offset, total) << "entry " << i;
        total += spriteByteCount(catalogue[i]);
    }
    EXPECT_EQ(total, 156984);
    EXPECT_EQ(spriteDataFileBytes, 156984);
}

TEST(Catalogue, KnownEntries) {
    struct Case {
        int index;
        int width, height;
        std::int32_t offset, size;
    };
    // Sizes come to half a byte a pixel: 40 x 36 is 1440 pixels in 720 bytes. The last row ends
    // the file: 156432 + 552 = 156984.
    const Case cases[] = {
        {0, 40, 36, 0, 720},          {1, 32, 35, 720, 560},      {2, 24, 36, 1280, 432},
        {10, 24, 35, 5696, 420},      {100, 24, 29, 32972, 348},  {200, 24, 18, 59544, 216},
        {300, 8, 10, 82116, 40},      {386, 32, 3, 108472, 48},   {400, 56, 36, 118152, 1008},
        {438, 104, 41, 145328, 2132}, {458, 32, 26, 156016, 416}, {459, 48, 23, 156432, 552},
    };
    const SpriteCatalogue catalogue = builtCatalogue();
    for (const Case& c : cases) {
        const SpriteEntry& entry = catalogue[c.index];
        EXPECT_EQ(entry.width, c.width) << "entry " << c.index;
        EXPECT_EQ(entry.height, c.height) << "entry " << c.index;
        EXPECT_EQ(entry.offset, c.offset) << "entry " << c.index;
        EXPECT_EQ(spriteByteCount(entry), c.size) << "entry " << c.index;
    }
}

TEST(Catalogue, ExtremesAndInvariants) {
    const SpriteCatalogue catalogue = builtCatalogue();
    int narrow = 0, firstNarrow = -1;
    std::vector<int> widest, width80, flattest, tallest, smallest;
    for (int i = 0; i < spriteCount; ++i) {
        const SpriteEntry& e = catalogue[i];
        ASSERT_EQ(e.width % 8, 0) << "entry " << i;
        ASSERT_GE(e.height, 3) << "entry " << i;
        ASSERT_LE(e.height, 70) << "entry " << i;
        ASSERT_LE(e.width * e.height, 4264) << "entry " << i;
        // The count rises at every entry 8 pixels wide, but its old value is 0 only at the first,
        // whose index is kept.
        if (e.width == 8 && narrow++ == 0) firstNarrow = i;
        if (e.width == 104) widest.push_back(i);
        if (e.width == 80) width80.push_back(i);
        if (e.height == 3) flattest.push_back(i);
        if (e.height == 70) tallest.push_back(i);
        if (spriteByteCount(e) == 20) smallest.push_back(i);
    }
    EXPECT_EQ(narrow, 13);
    EXPECT_EQ(firstNarrow, 53);
    EXPECT_EQ(widest, std::vector<int>{438});
    EXPECT_EQ(width80, std::vector<int>{428});
    EXPECT_EQ(flattest, std::vector<int>{386});
    EXPECT_EQ(tallest, (std::vector<int>{278, 279}));
    EXPECT_EQ(smallest, (std::vector<int>{271, 272, 366}));
}

}  // namespace
