/*
 * Drives the viewer's command loop through its type-ahead buffer and checks what each key does to
 * the sprite and palette on show, the screen and the files. The fixture starts the viewer before
 * each test; a test then sets a position, queues keys and runs one pass per key. Results are read
 * from the global viewerState and ega, which carry over from one step to the next within a test.
 * Esc ends the process, so its tests run it in a child.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_loop.h"
#include "app/program_state.h"
#include "host/keyboard.h"
#include "pc/ega.h"
#include "screen/sprite_view.h"
#include "sprites/sprite_data.h"
#include "support/key_words.h"
#include "support/viewer_fixture.h"

namespace {

class CommandLoopTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        startViewer();
    }
    // Writes the state directly and draws nothing, so the screen may still show the sprite of an
    // earlier step.
    void startAt(int sprite, int palette) {
        viewerState.spriteIndex = static_cast<std::int16_t>(sprite);
        viewerState.paletteIndex = static_cast<std::int16_t>(palette);
    }
    // Types the keys ahead, then runs one pass for each.
    void typeAndRun(const std::vector<std::uint16_t>& keys) {
        // All keys are queued before the first pass, as when someone types faster than the loop
        // runs. A refused key ends this helper only; the calling test goes on to its own checks.
        for (const std::uint16_t k : keys) {
            ASSERT_TRUE(typeAheadPush(k));
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            runCommandPass();
        }
    }
};

TEST_F(CommandLoopTest, KeySequences) {
    struct Case {
        const char* what;
        int sprite, palette;
        std::vector<std::uint16_t> keys;
        int expectedSprite, expectedPalette;
        bool draws;
    };
    // Moves stop at the ends, 0 and 459: PgUp from 11 gives 1 but from 5 gives 0, and PgDn from
    // 450 gives 459. A key that leaves the position as it was must not draw either.
    const Case cases[] = {
        {"Right", 0, 0, {key::right}, 1, 0, true},
        {"Right at the last", 459, 0, {key::right}, 459, 0, false},
        {"Left", 7, 0, {key::left}, 6, 0, true},
        {"Left at the first", 0, 0, {key::left}, 0, 0, false},
        {"PgUp from 5", 5, 0, {key::pageUp}, 0, 0, true},
        {"PgUp from 10", 10, 0, {key::pageUp}, 0, 0, true},
        {"PgUp from 11", 11, 0, {key::pageUp}, 1, 0, true},
        {"PgUp from 0", 0, 0, {key::pageUp}, 0, 0, false},
        {"PgDn from 449", 449, 0, {key::pageDown}, 459, 0, true},
        {"PgDn from 450", 450, 0, {key::pageDown}, 459, 0, true},
        {"PgDn from 455", 455, 0, {key::pageDown}, 459, 0, true},
        {"PgDn from 440", 440, 0, {key::pageDown}, 450, 0, true},
        {"PgDn from 459", 459, 0, {key::pageDown}, 459, 0, false},
        {"three quick PgDn", 0, 0, {key::pageDown, key::pageDown, key::pageDown}, 30, 0, true},
        {"Home", 200, 0, {key::home}, 0, 0, true},
        {"Home at the first", 0, 0, {key::home}, 0, 0, false},
        {"End", 3, 0, {key::end}, 459, 0, true},
        {"End at the last", 459, 0, {key::end}, 459, 0, false},
        {"digit 3", 12, 0, {key::digit(3)}, 12, 3, true},
        {"digits 0 and 9", 12, 5, {key::digit(9), key::digit(0)}, 12, 0, true},
        {"F10 (0, 'D')", 12, 1, {key::f10}, 12, 1, false},
        {"F7 (0, 'A')", 12, 1, {key::f7}, 12, 1, false},
        {"Up and Down", 12, 1, {key::up, key::down}, 12, 1, false},
        {"Ins and Del", 12, 1, {key::insert, key::del}, 12, 1, false},
        {"Enter, Space, x", 12, 1, {key::enter, key::space, key::lowerX}, 12, 1, false},
    };
    for (const Case& c : cases) {
        startAt(c.sprite, c.palette);
        // Taken after startAt and before the keys, so only what the passes change counts. The
        // comparison below works both ways: a needless redraw fails just as a missing one does.
        const std::uint64_t before = ega.changeCount;
        typeAndRun(c.keys);
        EXPECT_EQ(viewerState.spriteIndex, c.expectedSprite) << c.what;
        EXPECT_EQ(viewerState.paletteIndex, c.expectedPalette) << c.what;
        EXPECT_EQ(ega.changeCount != before, c.draws) << c.what;
    }
}

TEST_F(CommandLoopTest, KeyTableMatchesOnlyItsOwnTexts) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        ViewerCommand command;
    };
    // Extended keys give two characters, a zero and then the scan code, so "\0D" (F10) must not
    // pass for the letter D, nor a plain "M" for Right. The sv suffix keeps the leading zero; as a
    // plain C string the text would end there and be empty. "/" and ":" are the characters just
    // below "0" and just above "9".
    const Case cases[] = {
        {"\0M"sv, ViewerCommand::nextSprite},
        {"\0K"sv, ViewerCommand::previousSprite},
        {"\0I"sv, ViewerCommand::tenSpritesBack},
        {"\0Q"sv, ViewerCommand::tenSpritesAhead},
        {"\0G"sv, ViewerCommand::firstSprite},
        {"\0O"sv, ViewerCommand::lastSprite},
        {"d", ViewerCommand::dumpSprite},
        {"D", ViewerCommand::dumpSprite},
        {"a", ViewerCommand::dumpAllSprites},
        {"A", ViewerCommand::dumpAllSprites},
        {"0", ViewerCommand::changePalette},
        {"9", ViewerCommand::changePalette},
        {"\x1B", ViewerCommand::quit},
        {"\0D"sv, ViewerCommand::none},
        {"\0A"sv, ViewerCommand::none},
        {"M", ViewerCommand::none},
        {"/", ViewerCommand::none},
        {":", ViewerCommand::none},
        {"", ViewerCommand::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchKeyTable(c.text), c.command) << "key text of " << c.text.size() << " bytes";
    }
}

TEST_F(CommandLoopTest, PaletteKeyReprogramsAllColoursEvenWhenInUse) {
    startAt(12, 3);
    typeAndRun({key::digit(3)});
    // A copy, so that overwriting the registers below leaves the expected colours intact.
    const Dac programmed = ega.dac;
    for (int colour = 0; colour < 16; ++colour) {
        ega.dac.registers[colourRegisterFor(colour)] = Rgb6{1, 2, 3};
    }
    // Palette 3 is already in use. Were the key skipped for that reason, the registers would still
    // hold 1, 2, 3.
    typeAndRun({key::digit(3)});
    for (int colour = 0; colour < 16; ++colour) {
        const int reg = colourRegisterFor(colour);
        EXPECT_EQ(ega.dac.registers[reg].red, programmed.registers[reg].red) << "colour " << colour;
        EXPECT_EQ(ega.dac.registers[reg].green, programmed.registers[reg].green) << "colour " << colour;
        EXPECT_EQ(ega.dac.registers[reg].blue, programmed.registers[reg].blue) << "colour " << colour;
    }
}

TEST_F(CommandLoopTest, DumpWritesTheSpriteOnShowAndChangesNothing) {
    startAt(0, 0);
    // Right moves from sprite 0 to 1 and the digit picks palette 4, which gives the file name
    // S001P4.bmp.
    typeAndRun({key::right, key::digit(4), key::lowerD});
    EXPECT_TRUE(std::filesystem::exists("S001P4.bmp"));
    typeAndRun({key::upperD});
    EXPECT_EQ(viewerState.spriteIndex, 1);
    EXPECT_EQ(viewerState.paletteIndex, 4);
}

TEST_F(CommandLoopTest, EscDeletesTheSpriteDataFile) {
    // The keys run in a child process, whose exit leaves this one alive to look at the folder they
    // share. Only the sprite data file may go; the palette bank stays.
    EXPECT_EXIT(typeAndRun({key::escape}), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists(std::string(spriteDataFileName)));
    EXPECT_TRUE(std::filesystem::exists(std::string(paletteBankFileName)));
}

TEST_F(CommandLoopTest, EscWithoutTheSpriteDataFileIsFileNotFound) {
    std::filesystem::remove(std::string(spriteDataFileName));
    // The delete fails in the child, which must exit with 1 and print the message on standard
    // error, where the pattern is looked for.
    EXPECT_EXIT(typeAndRun({key::escape}), ::testing::ExitedWithCode(1), "File not found");
}

}  // namespace
