/*
 * Reads sprite blocks from the data file by the catalogue's sizes and offsets, and checks both the
 * bytes and the pixels they become on screen. A block holds four planes one after another, each of
 * width / 8 bytes a row. The tests replace, shorten or remove the data file and then read again,
 * so they rely on each read seeing the file as it now is.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/display.h"
#include "screen/sprite_view.h"
#include "sprites/catalogue.h"
#include "sprites/sprite_data.h"
#include "support/test_data.h"
#include "support/viewer_fixture.h"

namespace {

class SpriteData : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        buildCatalogue(catalogue);
    }
    std::vector<std::uint8_t> blockOf(int index) {
        const SpriteEntry& e = catalogue[index];
        return readSpriteBlock(e.width, e.height, e.offset);
    }
    void show(int index) { showSpriteEntry(static_cast<std::int16_t>(index), catalogue[index]); }
    // Data file of zeros except the given bytes of one sprite's block.
    void writeBlockBytes(int index, std::initializer_list<std::pair<int, std::uint8_t>> bytes) {
        // The file keeps its full length, so the zeros come from the file itself and not from
        // reading past its end. Positions count from the start of the sprite's block.
        std::vector<std::uint8_t> data(spriteDataFileBytes, 0);
        for (const auto& [at, value] : bytes) {
            data[static_cast<std::size_t>(catalogue[index].offset + at)] = value;
        }
        writeSpriteData(data);
    }
    SpriteCatalogue catalogue;
};

TEST_F(SpriteData, BlocksAreTheBytesAtTheCatalogueOffset) {
    const std::vector<std::uint8_t> data = patternSpriteData();
    for (const int index : {0, 1, 271, 438, 459}) {
        const SpriteEntry& e = catalogue[index];
        const auto first = data.begin() + e.offset;
        EXPECT_EQ(blockOf(index), std::vector<std::uint8_t>(first, first + spriteByteCount(e))) << "sprite " << index;
    }
}

TEST_F(SpriteData, PlaneBitsMakeTheColourIndex) {
    enterGraphicsMode();
    struct Case {
        std::initializer_list<std::pair<int, std::uint8_t>> bytes;
        int x, y, colour;
    };
    // Sprite 271 is 8 x 5: one byte a row, planes of 5 bytes.
    const Case cases[] = {
        {{{0, 0x80}, {10, 0x80}}, 0, 0, 5},  // planes 0 and 2 of the top-left pixel
        {{{19, 0x01}}, 7, 4, 8},             // plane 3 of the bottom-right pixel
    };
    // In a block of this sprite, byte n belongs to plane n / 5 and row n % 5, and the highest bit
    // is the leftmost pixel. Byte 19 is thus plane 3, row 4; its lowest bit is x = 7, and plane 3
    // alone makes colour 8.
    for (const Case& c : cases) {
        writeBlockBytes(271, c.bytes);
        show(271);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int expected = (x == c.x && y == c.y) ? c.colour : 0;
                EXPECT_EQ(readPixel(x, y), expected) << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(SpriteData, BytesBeyondTheEndReadAsZero) {
    std::vector<std::uint8_t> data = patternSpriteData();
    const std::vector<std::uint8_t> whole = data;
    // 138 bytes short: the last sprite loses exactly its plane 3.
    data.resize(data.size() - 138);
    writeSpriteData(data);

    const std::vector<std::uint8_t> last = blockOf(459);
    ASSERT_EQ(last.size(), 552u);
    for (std::size_t i = 0; i < 552; ++i) {
        // The sprite is 48 x 23, so a plane takes 6 * 23 = 138 bytes and the first three take 414.
        // The block still has its full 552 bytes.
        const std::uint8_t expected = i < 414 ? whole[156432 + i] : 0;
        ASSERT_EQ(last[i], expected) << "byte " << i;
    }
    // The sprite just before the cut must be read in full.
    const SpriteEntry& e = catalogue[458];
    EXPECT_EQ(blockOf(458),
              std::vector<std::uint8_t>(whole.begin() + e.offset, whole.begin() + e.offset + spriteByteCount(e)));

    enterGraphicsMode();
    show(459);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Plane 3 carries the 8 of the colour index; with it read as zero, no pixel can exceed
            // 7.
            ASSERT_LT(readPixel(x, y), 8) << "pixel " << x << "," << y;
        }
    }
}

TEST_F(SpriteData, EmptyOrMissingFileGivesZeroBlocksAndIsLeftEmpty) {
    for (const bool missing : {false, true}) {
        if (missing) {
            std::filesystem::remove(std::string(spriteDataFileName));
        } else {
            writeSpriteData({});
        }
        for (const int index : {0, 271, 459}) {
            const std::vector<std::uint8_t> block = blockOf(index);
            EXPECT_EQ(block.size(), static_cast<std::size_t>(spriteByteCount(catalogue[index])));
            EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](auto b) { return b == 0; }));
        }
        // file_size throws for a file that is not there, so in the missing case this also shows
        // that reading left an empty file behind. The check has to follow the reads.
        EXPECT_EQ(std::filesystem::file_size(std::string(spriteDataFileName)), 0u);
    }
}

TEST_F(SpriteData, ReadingNeverChangesTheFile) {
    EXPECT_EQ(blockOf(42), blockOf(42));
    EXPECT_EQ(readFileBytes(std::string(spriteDataFileName)), patternSpriteData());
}

}  // namespace
