/*
 * Checks text, boxes, scaling, picture files and the window back end by what they leave behind:
 * pixels, the cursor in textScreen, registers in ega, standard output or bytes on disk. Screen,
 * cursor and mode belong to the whole process, so the Display fixture clears the environment and
 * enters graphics mode before a test and restores the start-up mode after it; other tests that
 * need a mode set it themselves. Written text is recognised by comparing cells with cp437Glyphs,
 * so the text tests stand on the glyph tests. The variables that choose a window or a dump are set
 * before enterGraphicsMode.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/display.h"
#include "host/host_window.h"
#include "host/keyboard.h"
#include "host/screen_dump.h"
#include "pc/ega.h"
#include "pc/glyphs.h"
#include "pc/screen_image.h"
#include "pc/text_screen.h"

namespace {

// The scaled picture as a whole, as the window's frame holds it.
ScreenImage scaleScreenImage(const ScreenImage& source, int widthPx, int heightPx) {
    ScreenImage image{widthPx, heightPx, std::vector<std::uint32_t>(static_cast<std::size_t>(widthPx) * heightPx)};
    scaleScreenImageInto(source, widthPx, heightPx, image.pixels.data(), widthPx);
    return image;
}

// A desktop session's variables would otherwise let the tests open a real window, and a dump
// variable would make them write a file. Unsetting a name that is not set is no error.
void forgetDisplays() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "MOK2DUMP_SCREEN_DUMP"}) {
        unsetenv(name);
    }
}

// Runs its tests in graphics mode without a window. googletest calls TearDown after a failed
// ASSERT too, so a broken test does not hand its mode on to the next.
class Display : public ::testing::Test {
protected:
    void SetUp() override {
        forgetDisplays();
        enterGraphicsMode();
    }
    void TearDown() override { restoreStartupMode(); }
};

// Bit 7 of a glyph row is its leftmost pixel: a row of 0xF0 gives 1 for x 0 to 3 and 0 for x 4 to
// 7.
bool glyphBit(unsigned char code, int x, int y) { return (cp437Glyphs[code][y] >> (7 - x)) & 1; }

// Whether the cell shows exactly this glyph in this colour over colour 0.
bool cellShows(int row, int column, unsigned char code, int colour) {
    for (int y = 0; y < cellSizePx; ++y) {
        for (int x = 0; x < cellSizePx; ++x) {
            const int expected = glyphBit(code, x, y) ? colour : 0;
            // Rows and columns count from 1, pixels from 0: row 25, column 40 starts at pixel
            // 312,192.
            if (readPixel((column - 1) * cellSizePx + x, (row - 1) * cellSizePx + y) != expected) {
                return false;
            }
        }
    }
    return true;
}

// The printable characters in a row's cells, '?' for anything else.
std::string rowText(int row, int first, int last, int colour = 6) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        char found = '?';
        // At most one code can match, since the glyph test below demands a different shape for
        // each. A blank cell comes back as ' ' whatever the colour asked for, because that glyph
        // has no set bit. A '?' can be a real question mark or no match.
        for (int code = ' '; code < 127; ++code) {
            if (cellShows(row, column, static_cast<unsigned char>(code), colour)) {
                found = static_cast<char>(code);
                break;
            }
        }
        text += found;
    }
    return text;
}

TEST_F(Display, ACharacterReplacesItsWholeCell) {
    struct Case {
        unsigned char code;
        int colour, row, column;
    };
    const Case cases[] = {
        {'A', 6, 1, 1},  {'g', 15, 25, 40}, {26, 6, 11, 4},  {27, 6, 12, 4},
        {219, 1, 9, 13}, {0, 6, 5, 5},      {'0', 8, 2, 33},
    };
    for (const Case& c : cases) {
        const int left = (c.column - 1) * cellSizePx, top = (c.row - 1) * cellSizePx;
        // A cell of colour 9 with its neighbours: only the cell itself is redrawn.
        fillBox(left - 8, top - 8, left + 15, top + 15, 9);
        setTextColor(c.colour);
        setCursor(c.row, c.column);
        // A view of length 1 carries code 0 too, which a C string would take as its end.
        const char character = static_cast<char>(c.code);
        writeText(std::string_view(&character, 1), LineEnd::no);
        EXPECT_TRUE(cellShows(c.row, c.column, c.code, c.colour)) << "code " << int{c.code};
        // Right of column 40 the next cell would start at x 320, and above row 1 y would be -1, so
        // both neighbour checks skip the screen's edge.
        if (c.column < textColumns) {
            EXPECT_EQ(readPixel(left + 8, top), 9) << "code " << int{c.code} << ": the next cell is untouched";
        }
        if (c.row > 1) {
            EXPECT_EQ(readPixel(left, top - 1), 9) << "code " << int{c.code} << ": the cell above is untouched";
        }
    }
}

TEST(Glyphs, HaveTheShapesOfTheCodePage) {
    const std::pair<unsigned char, Glyph> cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {' ', {0, 0, 0, 0, 0, 0, 0, 0}},
        {255, {0, 0, 0, 0, 0, 0, 0, 0}},
        {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
        {223, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},              // upper half
        {220, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},              // lower half
        {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half
        {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // right half
    };
    for (const auto& [code, glyph] : cases) {
        EXPECT_EQ(cp437Glyphs[code], glyph) << "code " << int{code};
    }
    // Every printable ASCII character but the blank has its own visible shape.
    for (int a = '!'; a < 127; ++a) {
        EXPECT_NE(cp437Glyphs[a], Glyph{}) << "code " << a;
        // Starting at a + 1 compares each pair once. rowText depends on the result: with two equal
        // shapes it would report the lower code for both.
        for (int b = a + 1; b < 127; ++b) {
            EXPECT_NE(cp437Glyphs[a], cp437Glyphs[b]) << "codes " << a << " and " << b;
        }
    }
}

TEST(Glyphs, ArrowsOfCodes26And27MirrorEachOther) {
    // The glyphs leave column 7 as the gap between cells.
    auto mirrored = [](const Glyph& g) {
        Glyph m{};
        for (int y = 0; y < glyphRows; ++y) {
            for (int x = 0; x < 7; ++x) {
                // Column x moves to column 6 - x: the leftmost bit 0x80 becomes 0x02, and column 3
                // stays in place. Column 7 of the result stays clear, so a left arrow with a pixel
                // there fails the comparison.
                if ((g[y] >> (7 - x)) & 1) m[y] |= static_cast<std::uint8_t>(0x80 >> (6 - x));
            }
        }
        return m;
    };
    const Glyph& right = cp437Glyphs[26];
    const Glyph& left = cp437Glyphs[27];
    // Two blank glyphs would mirror each other as well, so the arrow must first have a shape.
    EXPECT_NE(right, Glyph{});
    EXPECT_EQ(mirrored(right), left);
    // The solid triangles are no copies of the arrows.
    EXPECT_NE(cp437Glyphs[16], right);
    EXPECT_NE(cp437Glyphs[17], left);
    EXPECT_NE(cp437Glyphs[30], cp437Glyphs[24]);
    EXPECT_NE(cp437Glyphs[31], cp437Glyphs[25]);
}

// Filling column 40 does not move the cursor down at once; the wrap waits for another character. A
// line end right after column 40 therefore goes down one row and not two: 13 characters from row
// 18, column 28 end in column 40, and the line end leads to row 19, column 1.
TEST_F(Display, TheCursorWrapsBeforeACharacterDuePastColumn40) {
    struct Case {
        const char* what;
        int row, column;
        std::string text;
        LineEnd lineEnd;
        int endRow, endColumn;
    };
    const std::string forty(40, 'x');
    const Case cases[] = {
        {"two characters", 1, 1, "ab", LineEnd::no, 1, 3},
        {"a line end", 7, 10, "", LineEnd::yes, 8, 1},
        {"text to column 39 and a line end", 3, 30, "abcdefghij", LineEnd::yes, 4, 1},
        {"text ending in column 40 and a line end: one row only", 18, 28, "Sprite dumper", LineEnd::yes, 19, 1},
        {"a full row and a line end", 2, 1, forty, LineEnd::yes, 3, 1},
        {"three from column 39", 5, 39, "xyz", LineEnd::no, 6, 2},
        {"41 characters", 9, 1, forty + "y", LineEnd::no, 10, 2},
    };
    for (const Case& c : cases) {
        setTextColor(6);
        setCursor(c.row, c.column);
        writeText(c.text, c.lineEnd);
        EXPECT_EQ(textScreen.cursor.row, c.endRow) << c.what;
        EXPECT_EQ(textScreen.cursor.column, c.endColumn) << c.what;
    }
    EXPECT_EQ(rowText(18, 28, 40), "Sprite dumper");
    EXPECT_EQ(rowText(5, 39, 40), "xy");
    EXPECT_EQ(rowText(6, 1, 2), "z ") << "z wrapped to the next row's first column";
    EXPECT_EQ(rowText(10, 1, 1), "y");
}

TEST_F(Display, AColumnOnlyCursorKeepsTheRow) {
    setCursor(18, 28);
    setTextColor(6);
    writeText("Mokkalith 2", LineEnd::yes);
    setCursorColumn(28);
    writeText("Sprite dumper", LineEnd::yes);
    setCursorColumn(28);
    EXPECT_EQ(textScreen.cursor.row, 20);
    EXPECT_EQ(textScreen.cursor.column, 28);
}

TEST_F(Display, PastRow25TheScreenScrollsUpOneTextRow) {
    setTextColor(6);
    setCursor(1, 1);
    writeText("top", LineEnd::yes);
    writeText("second", LineEnd::no);
    setCursor(25, 1);
    writeText("bottom", LineEnd::yes);
    // The line end on row 25 moves the contents up and leaves the cursor on that row: "second"
    // goes from row 2 to row 1, and "top" is lost.
    EXPECT_EQ(textScreen.cursor.row, 25);
    EXPECT_EQ(textScreen.cursor.column, 1);
    EXPECT_EQ(rowText(1, 1, 6), "second");
    EXPECT_EQ(rowText(24, 1, 6), "bottom");
    for (int x = 0; x < screenWidthPx; ++x) {
        for (int y = 192; y < 200; ++y) {
            ASSERT_EQ(readPixel(x, y), 0) << "the new last row is cleared, pixel " << x << "," << y;
        }
    }
    // Wrapping past the last column of row 25 scrolls too.
    setCursor(25, 40);
    // The a fills column 40 without scrolling; the b needs a new row and scrolls, which carries
    // the a to row 24. "bottom" moving from row 24 to 23 shows that it was one scroll.
    writeText("ab", LineEnd::no);
    EXPECT_EQ(rowText(24, 40, 40), "a");
    EXPECT_EQ(rowText(25, 1, 1), "b");
    EXPECT_EQ(rowText(23, 1, 6), "bottom");
}

// The number format has a sign place, blank for zero and above, and one blank after the digits.
// The field format aligns right in three places and grows when they are not enough: 1000 takes
// four.
struct NumberCase {
    int number;
    std::string asNumber, asField;
};
const NumberCase numberCases[] = {
    {7, " 7 ", "  7"},  {12, " 12 ", " 12"},  {0, " 0 ", "  0"},        {438, " 438 ", "438"},
    {-7, "-7 ", " -7"}, {-12, "-12 ", "-12"}, {1000, " 1000 ", "1000"},
};

TEST_F(Display, NumbersAreWrittenInTheirTwoFormats) {
    setTextColor(6);
    for (const NumberCase& c : numberCases) {
        // On a wiped row a missing trailing blank looks like a written one. The cursor check tells
        // them apart: " 438 " has to leave the cursor in column 6.
        fillBox(0, 0, 319, 7, 0);
        setCursor(1, 1);
        writeNumber(c.number, LineEnd::no);
        EXPECT_EQ(rowText(1, 1, static_cast<int>(c.asNumber.size())), c.asNumber) << c.number;
        EXPECT_EQ(textScreen.cursor.column, 1 + static_cast<int>(c.asNumber.size())) << c.number;
        // Row 2 is not wiped between cases, so the padding has to overwrite what was there: "  0"
        // follows " 12" in the same three cells.
        setCursor(2, 22);
        writeNumberField(c.number, LineEnd::no);
        EXPECT_EQ(rowText(2, 22, 21 + static_cast<int>(c.asField.size())), c.asField) << c.number;
    }
}

TEST(DisplayConsole, TextGoesToTheConsoleOutsideGraphicsMode) {
    forgetDisplays();
    restoreStartupMode();
    ASSERT_FALSE(graphicsModeActive());
    testing::internal::CaptureStdout();
    writeText("Can't find Diet.exe.", LineEnd::yes);
    // The explicit length keeps the zero byte in the string; on the console, control codes go out
    // unchanged.
    writeText(std::string("\x1A\0z", 3), LineEnd::no);
    for (const NumberCase& c : numberCases) {
        writeNumber(c.number, LineEnd::no);
        writeNumberField(c.number, LineEnd::yes);
    }
    std::string expected = "Can't find Diet.exe.\n" + std::string("\x1A\0z", 3);
    for (const NumberCase& c : numberCases) {
        expected += c.asNumber + c.asField + "\n";
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);

    enterGraphicsMode();
    EXPECT_TRUE(graphicsModeActive());
    testing::internal::CaptureStdout();
    writeText("on the screen", LineEnd::yes);
    fillBox(0, 100, 319, 199, 12);
    restoreStartupMode();
    writeText("back on the console", LineEnd::yes);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "back on the console\n");
    EXPECT_FALSE(graphicsModeActive());
    EXPECT_EQ(readPixel(0, 150), 0) << "the graphics screen is cleared";

    // Setting the start-up mode when it was never left changes nothing.
    const std::uint64_t before = ega.changeCount;
    restoreStartupMode();
    EXPECT_EQ(ega.changeCount, before);
}

TEST_F(Display, BoxesIncludeBothCornersAndAreClipped) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        bool relative;
        int left, top, right, bottom;  // what is filled; left > right for nothing
    };
    // The last four numbers are the box after clipping to 0..319 and 0..199. For a box wholly
    // outside, left 1 and right 0 match no x, so the whole screen must stay 0.
    const Case cases[] = {
        {"3 x 3", 10, 20, 12, 22, false, 10, 20, 12, 22},
        {"one pixel", 5, 5, 5, 5, false, 5, 5, 5, 5},
        {"corners swapped", 12, 22, 10, 20, false, 10, 20, 12, 22},
        {"over the top left", -5, -5, 2, 1, false, 0, 0, 2, 1},
        {"over the bottom right", 318, 198, 400, 300, false, 318, 198, 319, 199},
        {"the whole screen and more", -100, -100, 1000, 1000, false, 0, 0, 319, 199},
        {"right of the screen", 320, 0, 500, 10, false, 1, 0, 0, -1},
        {"below the screen", 0, 200, 10, 210, false, 1, 0, 0, -1},
        {"swatch, relative", 248, 8, 7, 7, true, 248, 8, 255, 15},
        {"relative, zero size", 100, 100, 0, 0, true, 100, 100, 100, 100},
        {"relative, leaving the screen", 310, 190, 20, 20, true, 310, 190, 319, 199},
    };
    for (const Case& c : cases) {
        resetEgaCard();
        if (c.relative) {
            // The second pair is an offset from the first corner, not a size: 248,8 with 7,7
            // reaches 255,15, and 0,0 still fills one pixel.
            fillBoxRelative(c.x1, c.y1, c.x2, c.y2, 13);
        } else {
            fillBox(c.x1, c.y1, c.x2, c.y2, 13);
        }
        int wrong = 0;
        for (int y = 0; y < screenHeightPx; ++y) {
            for (int x = 0; x < screenWidthPx; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                wrong += readPixel(x, y) != (inside ? 13 : 0);
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST_F(Display, BoxesUseAllPlanesWhateverTheMapMask) {
    outPort(sequencerIndexPort, mapMaskRegister);
    // Map mask 1 lets processor writes reach plane 0 alone. Colour 10 is binary 1010 and needs
    // planes 1 and 3, so a fill that obeyed the mask could not produce it.
    outPort(sequencerDataPort, 0x01);
    fillBox(0, 0, 7, 7, 10);
    EXPECT_EQ(readPixel(3, 3), 10);
    EXPECT_EQ(ega.sequencer.mapMask, 0x01) << "the mask is left as it was";
}

TEST_F(Display, TheScreenImageIsThePlanesInTheRegistersColours) {
    for (int c = 0; c < 16; ++c) {
        fillBox(c * 20, 0, c * 20 + 19, 199, c);
    }
    // Colour 6 made pure blue: the picture follows the register.
    outPort(dacWriteIndexPort, static_cast<std::uint8_t>(colourRegisterFor(6)));
    // The DAC takes red, green and blue in three writes after the index, each from 0 to 63; full
    // blue comes out as 0xFF.
    for (const int v : {0, 0, 63}) outPort(dacDataPort, static_cast<std::uint8_t>(v));

    const ScreenImage image = renderScreenImage();
    ASSERT_EQ(image.widthPx, 320);
    ASSERT_EQ(image.heightPx, 200);
    ASSERT_EQ(image.pixels.size(), 64000u);
    for (int c = 0; c < 16; ++c) {
        const std::uint32_t expected = c == 6 ? 0x0000FF : displayColourRgb(c);
        EXPECT_EQ(image.pixels[c * 20 + 5], expected) << "colour " << c;
        EXPECT_EQ(image.pixels[199 * 320 + c * 20 + 19], expected) << "colour " << c;
    }
}

TEST(ScreenImageScaling, SamplesTheNearestSourcePixel) {
    ScreenImage source{320, 200, std::vector<std::uint32_t>(64000)};
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Each source pixel holds its own position, so a scaled pixel tells which one it was
            // taken from.
            source.pixels[y * 320 + x] = static_cast<std::uint32_t>(y << 16 | x);
        }
    }
    const std::pair<int, int> sizes[] = {{960, 720}, {1600, 1200}, {1067, 800}, {533, 400}, {67, 50}};
    for (const auto& [w, h] : sizes) {
        const ScreenImage scaled = scaleScreenImage(source, w, h);
        ASSERT_EQ(scaled.pixels.size(), static_cast<std::size_t>(w) * h);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The centre of the target pixel is mapped back and rounded down. At width 960, x
                // 2 gives 2.5 / 3, source column 0, and x 3 gives 3.5 / 3, column 1.
                const int sx = static_cast<int>((x + 0.5) * 320.0 / w);
                const int sy = static_cast<int>((y + 0.5) * 200.0 / h);
                wrong +=
                    scaled.pixels[static_cast<std::size_t>(y) * w + x] != static_cast<std::uint32_t>(sy << 16 | sx);
            }
        }
        EXPECT_EQ(wrong, 0) << w << "x" << h;
    }
    // At 960 x 720 every column is 3 pixels wide and rows run 4, 3, 4, 3, 4 high.
    const ScreenImage scaled = scaleScreenImage(source, 960, 720);
    std::vector<int> rowHeights(5, 0);
    // Eighteen rows cover source rows 0 to 4 exactly: row 17 maps to 17.5 * 200 / 720 = 4.86, and
    // row 18 would give 5.14. In column 0 the low bits are 0, so the shift leaves the source row.
    for (int y = 0; y < 18; ++y) {
        ++rowHeights[scaled.pixels[static_cast<std::size_t>(y) * 960] >> 16];
    }
    EXPECT_EQ(rowHeights, (std::vector<int>{4, 3, 4, 3, 4}));
}

TEST(ScreenImageFile, IsABinaryPpm) {
    const ScreenImage image{2, 1, {0x123456, 0xABCDEF}};
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("mok2dump-screen-" + std::to_string(getpid()) + ".ppm");
    ASSERT_TRUE(writeScreenImagePpm(image, path.string()));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    EXPECT_EQ(bytes, std::string("P6\n2 1\n255\n\x12\x34\x56\xAB\xCD\xEF"));
    EXPECT_FALSE(writeScreenImagePpm(image, "/nonexistent-folder/x.ppm"));
}

TEST(ScreenDump, TheEnvironmentVariableGetsTheModelsPicture) {
    forgetDisplays();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("mok2dump-dump-" + std::to_string(getpid()) + ".ppm");
    setenv("MOK2DUMP_SCREEN_DUMP", path.c_str(), 1);
    enterGraphicsMode();
    fillBox(0, 0, 319, 199, 4);
    restoreStartupMode();
    unsetenv("MOK2DUMP_SCREEN_DUMP");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    // The header takes 3 + 8 + 4 bytes and each pixel three, 192015 in all. The check is fatal
    // because substr(15, 3) throws when the file has fewer than 15 bytes.
    ASSERT_EQ(bytes.size(), 15u + 64000u * 3);
    EXPECT_EQ(bytes.substr(0, 15), "P6\n320 200\n255\n");
    EXPECT_EQ(bytes.substr(15, 3), std::string("\xAA\0\0", 3)) << "colour 4 is red";
}

// SDL's dummy driver gives a real window object with no display: the back end
// runs end to end, keys and all, without anything appearing.
TEST(WindowBackEnd, RunsOnSdlsDummyDriver) {
    forgetDisplays();
    // Has to follow forgetDisplays, which removes this same variable.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    typeAheadClear();
    enterGraphicsMode();
    EXPECT_TRUE(hostWindowOpen());
    fillBox(0, 0, 100, 100, 14);
    writeText("window", LineEnd::yes);
    EXPECT_EQ(pollKey(), "") << "nothing typed, and no waiting for it";
    restoreStartupMode();
    EXPECT_FALSE(hostWindowOpen());
    unsetenv("SDL_VIDEODRIVER");
}

// Mode and window are separate: without a display the mode is still entered, which the Display
// fixture relies on for its pixel checks.
TEST(WindowBackEnd, NoDisplayMeansNoWindow) {
    forgetDisplays();
    enterGraphicsMode();
    EXPECT_FALSE(hostWindowOpen());
    EXPECT_TRUE(graphicsModeActive());
    restoreStartupMode();
}

}  // namespace
