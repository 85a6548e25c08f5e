/*
 * Draws sprites on the emulated screen, writes them as 4-bit BMP files and compares those files
 * byte by byte. The pixels come from the screen and the colour table from the palette passed to
 * the writer, so a sprite must be shown before it is dumped, with the same width and height. A
 * file is 54 bytes of headers, 64 of colour table and then the pixels, two to a byte.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/program_state.h"
#include "export/sprite_dump.h"
#include "pc/ega.h"
#include "screen/sprite_view.h"
#include "support/test_data.h"
#include "support/viewer_fixture.h"

namespace {

TEST(DumpFileName, FromPaletteAndSprite) {
    struct Case {
        int palette, sprite;
        const char* name;
    };
    // The palette is the first argument but comes last in the name; the sprite number is padded to
    // three digits, so 7 gives S007.
    const Case cases[] = {{0, 0, "S000P0.bmp"}, {4, 7, "S007P4.bmp"},   {3, 42, "S042P3.bmp"},
                          {0, 5, "S005P0.bmp"}, {1, 100, "S100P1.bmp"}, {9, 459, "S459P9.bmp"}};
    for (const Case& c : cases) {
        EXPECT_EQ(makeDumpFileName(static_cast<std::int16_t>(c.palette), static_cast<std::int16_t>(c.sprite)), c.name);
    }
}

class BmpWriter : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        startViewer();
    }
    // Shows the sprite and dumps it in the palette; returns the file's bytes.
    std::vector<std::uint8_t> dump(int sprite, int palette) {
        const SpriteEntry& e = (*spriteCatalogue)[sprite];
        // The writer is not told which sprite it saves. Without this call it would write whatever
        // was drawn last.
        showSpriteEntry(static_cast<std::int16_t>(sprite), e);
        const std::string name =
            makeDumpFileName(static_cast<std::int16_t>(palette), static_cast<std::int16_t>(sprite));
        writeSpriteBmp(name, bmpHeader, paletteBank[palette], e.width, e.height);
        return readFileBytes(name);
    }
};

TEST_F(BmpWriter, FirstSpriteHeaderBytes) {
    const std::vector<std::uint8_t> file = dump(0, 0);
    ASSERT_EQ(file.size(), 838u);
    // Numbers are stored low byte first: 46 03 is 838, the file size, and 76 is 118, where the
    // pixels start. Then come width 40, height 36, one plane and 4 bits a pixel.
    std::vector<std::uint8_t> expected = {0x42, 0x4D, 0x46, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x76, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x28, 0x00,
                                          0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00};
    // The remaining header fields, bytes 30 to 53, are all zero.
    expected.resize(54, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 54), expected);
    const std::vector<std::uint8_t> palettes = patternPaletteFile();
    // The colour table is the palette's 64 bytes as they stand in the file, not divided by four as
    // for the screen.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54, file.begin() + 118),
              std::vector<std::uint8_t>(palettes.begin(), palettes.begin() + 64));
}

TEST_F(BmpWriter, FileSizesOfTheLargestAndSmallestSprites) {
    struct Case {
        int sprite;
        std::size_t bytes;
    };
    // Sprite 438 is 104 x 41, so 118 + 52 * 41 = 2250. These rows of 52, 4 and 24 bytes are
    // already multiples of four, as BMP requires, and need no padding.
    for (const Case c : {Case{438, 2250}, Case{271, 138}, Case{459, 670}}) {
        EXPECT_EQ(dump(c.sprite, 0).size(), c.bytes) << "sprite " << c.sprite;
    }
}

TEST_F(BmpWriter, PixelsComeFromTheScreenBottomRowFirst) {
    // Sprite 42 is 32 x 14. It is shown from an empty data file, then drawn
    // on the screen alone, so only a writer that reads the screen sees it.
    const SpriteEntry& e = (*spriteCatalogue)[42];
    // The first two columns change with every row, so rows written in the wrong order cannot
    // match. At the top left they give colours 1 and 2.
    auto colourAt = [](int x, int y) { return x < 2 ? (y + x + 1) % 16 : (x * 3 + y * 5) % 16; };
    writeSpriteData({});
    showSprite(42, e.width, e.height, e.offset);
    for (int y = 0; y < e.height; ++y) {
        for (int x = 0; x < e.width; ++x) {
            setPlanePixel(x, y, colourAt(x, y));
        }
    }
    writeSpriteBmp("S042P3.bmp", bmpHeader, paletteBank[3], e.width, e.height);
    const std::vector<std::uint8_t> file = readFileBytes("S042P3.bmp");

    ASSERT_EQ(file.size(), 118u + 224u);
    const int rowBytes = e.width / 2;
    for (int fileRow = 0; fileRow < e.height; ++fileRow) {
        // With a height of 14, file row 0 is screen row 13. The left pixel of each pair takes the
        // high four bits.
        const int y = e.height - 1 - fileRow;
        for (int pair = 0; pair < rowBytes; ++pair) {
            const int expected = 16 * colourAt(2 * pair, y) + colourAt(2 * pair + 1, y);
            ASSERT_EQ(file[118 + fileRow * rowBytes + pair], expected) << "row " << y << " pair " << pair;
        }
    }
    // The top row starts with colours 1 and 2, and comes last.
    EXPECT_EQ(file[118 + (e.height - 1) * rowBytes], 0x12);
}

TEST_F(BmpWriter, TwoPalettesDifferOnlyInTheColourTable) {
    const std::vector<std::uint8_t> four = dump(123, 4);
    const std::vector<std::uint8_t> seven = dump(123, 7);
    ASSERT_EQ(four.size(), seven.size());
    for (std::size_t i = 0; i < four.size(); ++i) {
        // Bytes 54 to 117 are the colour table, the one part that may differ.
        if (i < 54 || i >= 118) {
            EXPECT_EQ(four[i], seven[i]) << "byte " << i;
        }
    }
    // Without this, a writer that ignored its palette would pass.
    EXPECT_NE(std::vector<std::uint8_t>(four.begin() + 54, four.begin() + 118),
              std::vector<std::uint8_t>(seven.begin() + 54, seven.begin() + 118));
}

TEST_F(BmpWriter, ReplacesAnExistingFileLongerOrShorter) {
    const std::vector<std::uint8_t> fresh = dump(7, 2);
    // Sprite 7 makes a file of 118 + 16 * 35 = 678 bytes, so 5000 would show a tail left over from
    // the old file, and 10 tests growth.
    for (const std::size_t oldSize : {std::size_t{5000}, std::size_t{10}}) {
        writeFileBytes("S007P2.bmp", std::vector<std::uint8_t>(oldSize, 0xCC));
        EXPECT_EQ(dump(7, 2), fresh) << "old file of " << oldSize << " bytes";
    }
}

}  // namespace
