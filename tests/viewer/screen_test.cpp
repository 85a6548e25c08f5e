/*
 * Starts the viewer in the test process, feeds it keys or draws sprites directly, and reads text,
 * pixels and colour registers back from the global ega card. Text is checked by character cells of
 * 8 x 8 pixels, with rows and columns counted from 1, while pixels count from 0. Tests that press
 * several keys depend on their order, since each key acts on the screen and viewerState left by
 * the one before.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/command_loop.h"
#include "app/program_state.h"
#include "export/export_all.h"
#include "host/display.h"
#include "host/keyboard.h"
#include "pc/ega.h"
#include "screen/sprite_view.h"
#include "support/key_words.h"
#include "support/screen_reader.h"
#include "support/viewer_fixture.h"

namespace {

class Screen : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        startViewer();
    }
    void show(int index) { showSpriteEntry(static_cast<std::int16_t>(index), (*spriteCatalogue)[index]); }
    // Queues one key and runs one pass of the command loop. A failed ASSERT_TRUE leaves only this
    // helper, so the calling test goes on.
    void press(std::uint16_t keyWord) {
        ASSERT_TRUE(typeAheadPush(keyWord));
        runCommandPass();
    }
    static std::string messageLine() { return readTextRow(23, 1, 40); }
};

TEST_F(Screen, FirstScreenLayout) {
    struct Case {
        // Both columns are included, so 33 to 35 is three cells. The text must fit its range: the
        // count of padding blanks is unsigned and would wrap around if the text were longer.
        int row, first, last;
        std::string text;
    };
    // Characters 26 and 27 are the right and left arrows of the PC character set, each built here
    // as a string of one character.
    const std::string rightArrow(1, 26), leftArrow(1, 27);
    const Case cases[] = {
        {1, 14, 40, "Sprite:   0     Palette: 0"},
        {2, 14, 24, " Width:  40"},
        {3, 14, 24, "Height:  36"},
        {2, 33, 35, "0"},
        {11, 33, 35, "9"},
        {12, 33, 35, "10"},
        {17, 33, 35, "15"},
        {10, 1, 22, "Keys:"},
        {11, 1, 22, "   " + rightArrow + ": Next sprite"},
        {12, 1, 22, "   " + leftArrow + ": Previous sprite"},
        {13, 1, 22, "PgUp: 10 sprites back"},
        {14, 1, 22, "PgDn: 10 sprites ahead"},
        {15, 1, 22, "Home: First sprite"},
        {16, 1, 22, " End: Last sprite"},
        {17, 1, 22, "   D: Dump sprite"},
        {18, 1, 22, "   A: Dump all sprites"},
        {19, 1, 22, " 0-9: Change palette"},
        {20, 1, 22, " Esc: Exit program"},
        {18, 28, 40, "Mokkalith 2"},
        {19, 28, 40, "Sprite dumper"},
        {20, 28, 40, "mok2dump team"},
        {21, 28, 40, "see README.md"},
        {22, 28, 40, " 20 Feb 2007"},
        {23, 1, 40, std::string(40, ' ')},
        {24, 1, 40, std::string(40, ' ')},
        {25, 1, 40, std::string(40, ' ')},
    };
    for (const Case& c : cases) {
        // Cells after the text up to the last column are blank.
        const std::string padded = c.text + std::string(c.last - c.first + 1 - c.text.size(), ' ');
        EXPECT_EQ(readTextRow(c.row, c.first, c.last), padded) << "row " << c.row;
        for (int column = c.first; column <= c.last; ++column) {
            // Colour 6 is the text and 0 the background, so a blank cell may report 0.
            const int colour = cellColour(c.row, column);
            EXPECT_TRUE(colour == 0 || colour == 6) << "row " << c.row << " column " << column;
        }
    }
}

TEST_F(Screen, SwatchesCoverTheCellBeforeEachColourNumber) {
    for (int colour = 0; colour < 16; ++colour) {
        // Colour 9, for example, covers y 80 to 87, which is text row 11, where the layout test
        // finds its number. The x range 248 to 255 is column 32.
        const int top = 8 * colour + 8;
        for (int y = top; y <= top + 7; ++y) {
            for (int x = 248; x <= 255; ++x) {
                ASSERT_EQ(readPixel(x, y), colour) << "swatch " << colour << " at " << x << "," << y;
            }
        }
    }
    // Just right of each swatch is the cell of its digits, in the text colour
    // over the background: the swatch stops at x = 255.
    for (int colour = 0; colour < 16; ++colour) {
        for (int y = 8 * colour + 8; y <= 8 * colour + 15; ++y) {
            const int right = readPixel(256, y);
            EXPECT_TRUE(right == 0 || right == 6) << "swatch " << colour << " row " << y;
        }
        EXPECT_EQ(cellColour(colour + 2, 33), 6) << "swatch " << colour;
    }
}

TEST_F(Screen, NumberFieldsAreReplacedCompletely) {
    struct Case {
        int sprite;
        std::string number, width, height;
    };
    // The order matters: 7 comes after 438, so a field drawn without its leading blanks would
    // still show old digits, in the width as well, where 32 follows 104.
    const Case cases[] = {{438, "438", "104", " 41"}, {7, "  7", " 32", " 35"}, {459, "459", " 48", " 23"}};
    for (const Case& c : cases) {
        show(c.sprite);
        EXPECT_EQ(readTextRow(1, 22, 24), c.number) << "sprite " << c.sprite;
        EXPECT_EQ(readTextRow(2, 22, 24), c.width) << "sprite " << c.sprite;
        EXPECT_EQ(readTextRow(3, 22, 24), c.height) << "sprite " << c.sprite;
    }
}

TEST_F(Screen, SmallSpriteAfterALargeOneLeavesTheRestOfTheAreaClear) {
    show(438);
    show(271);
    // Sprite 438 is 104 x 41 and sprite 271 only 8 x 5. Everything outside the small one must be
    // 0, down to y = 69, well below what the large one covered.
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 104; ++x) {
            if (x >= 8 || y >= 5) {
                ASSERT_EQ(readPixel(x, y), 0) << x << "," << y;
            }
        }
    }
    // The map mask selects the planes that a write reaches. Left at fewer than all four, it would
    // make later drawing lose colour bits.
    EXPECT_EQ(ega.sequencer.mapMask, allPlanes);
}

TEST_F(Screen, PaletteNumberStandsInTheTopRightCorner) {
    press(key::digit(7));
    // The digit is in column 39 and column 40 stays blank, hence the trailing space.
    EXPECT_EQ(readTextRow(1, 30, 40), "Palette: 7 ");
    EXPECT_EQ(cellColour(1, 39), 6);
}

TEST_F(Screen, DumpReportStaysThroughAPaletteChangeUntilTheNextSprite) {
    press(key::lowerD);
    const std::string report = "Sprite dumped in S000P0.bmp.";
    // The report has 28 characters, and 12 blanks fill the 40 columns.
    EXPECT_EQ(messageLine(), report + std::string(12, ' '));
    press(key::digit(2));
    EXPECT_EQ(messageLine(), report + std::string(12, ' '));
    press(key::right);
    EXPECT_EQ(messageLine(), std::string(40, ' '));
}

TEST_F(Screen, ExportAllReturnsToTheSpriteAndPaletteInUse) {
    // End goes to sprite 459 and Left back to 458. With palette 4 this differs both from the
    // starting state and from sprite 459 in palette 9, where the export finishes, so a missing
    // restore shows.
    press(key::end);
    press(key::left);
    press(key::digit(4));
    // Copies the whole card, so that the planes can be compared bit for bit and not only the
    // fields read as text.
    const EgaCard before = ega;
    press(key::upperA);
    EXPECT_EQ(viewerState.spriteIndex, 458);
    EXPECT_EQ(viewerState.paletteIndex, 4);
    EXPECT_EQ(readTextRow(1, 22, 24), "458");
    EXPECT_EQ(readTextRow(1, 38, 40), " 4 ");
    EXPECT_EQ(messageLine(), std::string(40, ' '));
    EXPECT_EQ(ega.planes, before.planes);
    for (int colour = 0; colour < 16; ++colour) {
        const int reg = colourRegisterFor(colour);
        EXPECT_EQ(ega.dac.registers[reg].red, before.dac.registers[reg].red);
        EXPECT_EQ(ega.dac.registers[reg].green, before.dac.registers[reg].green);
        EXPECT_EQ(ega.dac.registers[reg].blue, before.dac.registers[reg].blue);
    }
}

// The command puts the palette in use back afterwards, so only a direct call
// shows that every palette was applied, the last one left in place.
TEST_F(Screen, ExportAllAppliesEachPaletteInTurnEndingWithTheLast) {
    exportAll(*spriteCatalogue, paletteBank, bmpHeader);
    EXPECT_EQ(readTextRow(1, 30, 40), "Palette: 9 ");
    EXPECT_EQ(readTextRow(1, 22, 24), "459");
    const PaletteRecord& last = paletteBank[9];
    // The registers hold six bits a component, so each byte of the palette is compared after
    // division by four.
    for (int colour = 0; colour < 16; ++colour) {
        const Rgb6& shown = ega.dac.registers[colourRegisterFor(colour)];
        EXPECT_EQ(shown.red, last.entries[colour].red / 4) << colour;
        EXPECT_EQ(shown.green, last.entries[colour].green / 4) << colour;
        EXPECT_EQ(shown.blue, last.entries[colour].blue / 4) << colour;
    }
}

}  // namespace
