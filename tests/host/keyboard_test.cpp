/*
 * Checks the path of a key press from host to program. Host keys and browser key names are mapped
 * to BIOS key words, with the scan code in the high byte and the character in the low one, and
 * terminal bytes are decoded to the same words. The words then pass through a type-ahead buffer,
 * from which pollKey gives out key texts. These steps are tested in this process, where the buffer
 * is shared state. Tests that read standard input, or that end the process, fork a child and judge
 * it by its report, its terminal output or its exit status. In such a child the input must be in
 * place before initKeyboard is called, and polling comes after that.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/command_runner.h"
#include "host/fatal_report.h"
#include "host/files.h"
#include "host/keyboard.h"
#include "host/terminal.h"
#include "pc/key_codes.h"
#include "pc/key_mapping.h"
#include "pc/terminal_keys.h"

namespace {

using namespace std::string_literals;

// USB HID usages of the keys below, as SDL reports them in its scancodes.
namespace usage {
// Letters, digits and function keys run consecutively, so the tables below can also use bare
// numbers: z is 4 + 25 = 29 and the digit 5 is 30 + 4 = 34. In both digit runs 0 comes last, after
// 9.
constexpr std::uint16_t a = 4, d = 7, q = 20, digit1 = 30, digit0 = 39, enter = 40, escape = 41, backspace = 42,
                        tab = 43, space = 44, minus = 45, capsLock = 57, f1 = 58, f7 = 64, f10 = 67, f11 = 68, f12 = 69,
                        insert = 73, home = 74, pageUp = 75, del = 76, end = 77, pageDown = 78, right = 79, left = 80,
                        down = 81, up = 82, keypadSlash = 84, keypadStar = 85, keypadEnter = 88, keypad1 = 89,
                        keypad3 = 91, keypad4 = 92, keypad5 = 93, keypad6 = 94, keypad7 = 95, keypad9 = 97,
                        keypad0 = 98, keypadDot = 99, leftShift = 225;
}  // namespace usage

constexpr KeyModifiers none{};
constexpr KeyModifiers shift{.shift = true};
constexpr KeyModifiers ctrl{.ctrl = true};
constexpr KeyModifiers alt{.alt = true};
constexpr KeyModifiers numLock{.numLock = true};
// The state of the lock, not the key: a press of the key itself is usage::capsLock. The two share
// a name but live in different namespaces.
constexpr KeyModifiers capsLock{.capsLock = true};
constexpr KeyModifiers shiftNumLock{.shift = true, .numLock = true};
constexpr KeyModifiers shiftCapsLock{.shift = true, .capsLock = true};

TEST(KeyMapping, HostKeysGiveTheBiosKeyWords) {
    struct Case {
        const char* what;
        // Usage, then the letter the host's layout puts on the key (0 if none is given), then the
        // modifiers.
        HostKey key;
        std::uint16_t word;
    };
    // In 0x2064, 20h is the scan code of D and 64h is 'd'; keys without a character have 0 in the
    // low byte. A layout letter overrides the position: the key at Q's place with letter 'a' gives
    // 0x1E61, scan code included. Modifiers can change the high byte too: F1 is 3Bh, with Shift
    // 54h, with Ctrl 5Eh. On the keypad digits Shift reverses Num Lock, so 9 types a digit when
    // exactly one of the two is on.
    const Case cases[] = {
        {"d", {usage::d, 'd', none}, 0x2064},
        {"Shift+d gives a capital", {usage::d, 'd', shift}, 0x2044},
        {"Caps Lock gives a capital", {usage::d, 'd', capsLock}, 0x2044},
        {"Shift undoes Caps Lock", {usage::d, 'd', shiftCapsLock}, 0x2064},
        {"Ctrl+d gives its control code", {usage::d, 'd', ctrl}, 0x2004},
        {"Alt+d has no character", {usage::d, 'd', alt}, 0x2000},
        {"a where the layout puts q (AZERTY)", {usage::q, 'a', none}, 0x1E61},
        {"a letter with no layout letter goes by position", {usage::a, 0, none}, 0x1E61},
        {"so does the last letter, z", {29, 0, none}, 0x2C7A},
        {"1", {usage::digit1, 0, none}, 0x0231},
        {"Shift+1", {usage::digit1, 0, shift}, 0x0221},
        {"0", {usage::digit0, 0, none}, 0x0B30},
        {"the digits ignore Num Lock", {usage::digit0, 0, numLock}, 0x0B30},
        {"Shift+minus", {usage::minus, 0, shift}, 0x0C5F},
        {"Esc", {usage::escape, 0, none}, 0x011B},
        {"Enter", {usage::enter, 0, none}, 0x1C0D},
        {"Backspace", {usage::backspace, 0, none}, 0x0E08},
        {"Tab", {usage::tab, 0, none}, 0x0F09},
        {"Space", {usage::space, 0, none}, 0x3920},
        {"Right", {usage::right, 0, none}, 0x4D00},
        {"Left", {usage::left, 0, none}, 0x4B00},
        {"Up", {usage::up, 0, none}, 0x4800},
        {"Down", {usage::down, 0, none}, 0x5000},
        {"Home", {usage::home, 0, none}, 0x4700},
        {"End", {usage::end, 0, none}, 0x4F00},
        {"PgUp", {usage::pageUp, 0, none}, 0x4900},
        {"PgDn", {usage::pageDown, 0, none}, 0x5100},
        {"Ins", {usage::insert, 0, none}, 0x5200},
        {"Del", {usage::del, 0, none}, 0x5300},
        {"grey Right ignores Num Lock", {usage::right, 0, numLock}, 0x4D00},
        {"grey PgUp ignores Shift", {usage::pageUp, 0, shift}, 0x4900},
        {"Ctrl+Right", {usage::right, 0, ctrl}, 0x7400},
        {"Alt+grey Right", {usage::right, 0, alt}, 0x9D00},
        {"F1", {usage::f1, 0, none}, 0x3B00},
        {"F7", {usage::f7, 0, none}, 0x4100},
        {"F10", {usage::f10, 0, none}, 0x4400},
        {"F11", {usage::f11, 0, none}, 0x8500},
        {"F12", {usage::f12, 0, none}, 0x8600},
        {"Shift+F1", {usage::f1, 0, shift}, 0x5400},
        {"Ctrl+F1", {usage::f1, 0, ctrl}, 0x5E00},
        {"Alt+F10", {usage::f10, 0, alt}, 0x7100},
        {"keypad 9, Num Lock on", {usage::keypad9, 0, numLock}, 0x4939},
        {"keypad 9, Num Lock off: PgUp", {usage::keypad9, 0, none}, 0x4900},
        {"keypad 9, Num Lock on, Shift: PgUp", {usage::keypad9, 0, shiftNumLock}, 0x4900},
        {"keypad 9, Num Lock off, Shift: 9", {usage::keypad9, 0, shift}, 0x4939},
        {"keypad 3, Num Lock off: PgDn", {usage::keypad3, 0, none}, 0x5100},
        {"keypad 7, Num Lock off: Home", {usage::keypad7, 0, none}, 0x4700},
        {"keypad 1, Num Lock off: End", {usage::keypad1, 0, none}, 0x4F00},
        {"keypad 6, Num Lock off: Right", {usage::keypad6, 0, none}, 0x4D00},
        {"keypad 4, Num Lock off: Left", {usage::keypad4, 0, none}, 0x4B00},
        {"keypad 5, Num Lock off", {usage::keypad5, 0, none}, 0x4C00},
        {"keypad 3, Num Lock on", {usage::keypad3, 0, numLock}, 0x5133},
        {"keypad 0, Num Lock on", {usage::keypad0, 0, numLock}, 0x5230},
        {"keypad 0, Num Lock off: Ins", {usage::keypad0, 0, none}, 0x5200},
        {"keypad dot, Num Lock off: Del", {usage::keypadDot, 0, none}, 0x5300},
        {"keypad Enter", {usage::keypadEnter, 0, none}, 0x1C0D},
        {"keypad /", {usage::keypadSlash, 0, numLock}, 0x352F},
        {"keypad *", {usage::keypadStar, 0, none}, 0x372A},
        {"Shift alone", {usage::leftShift, 0, shift}, noKeyWord},
        {"Caps Lock alone", {usage::capsLock, 0, none}, noKeyWord},
        {"Ctrl+1, which the BIOS ignores", {usage::digit1, 0, ctrl}, noKeyWord},
        {"a key the PC has not", {300, 0, none}, noKeyWord},
    };
    for (const Case& c : cases) {
        // The message is built only on failure. It repeats the word in hex because the assertion
        // itself prints integers in decimal.
        EXPECT_EQ(keyWordFor(c.key), c.word) << c.what << ": got " << std::hex << keyWordFor(c.key);
    }
}

TEST(KeyMapping, FirstStepGivesScanCodesAndTheGreyKeys) {
    struct Case {
        HostKey key;
        PcKey pc;
    };
    // The flag separates keys that share a scan code: grey Right and keypad 6 are both 4Dh, and
    // only the grey one has it set. F12 shows that this step is not yet the key word: its scan
    // code is 58h, while its word above has 86h.
    const Case cases[] = {
        {{usage::escape, 0, none}, {0x01, false}},     {{usage::d, 'd', none}, {0x20, false}},
        {{usage::right, 0, none}, {0x4D, true}},       {{usage::keypad6, 0, none}, {0x4D, false}},
        {{usage::keypadEnter, 0, none}, {0x1C, true}}, {{usage::f12, 0, none}, {0x58, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pcKeyFor(c.key), c.pc) << "usage " << c.key.usage;
    }
}

// The web page's keys by name: the numbered runs (letters, the digit row and
// the keypad's digits with 0 last, F1-F12), the named keys, and names the PC
// keyboard has no key for, or that only look like a run's.
TEST(KeyMapping, BrowserKeyNamesGiveTheUsagesOfTheSameKeys) {
    struct Case {
        std::string_view code;
        // 0 stands for no key.
        std::uint16_t usage;
    };
    // The near misses guard the parsing of the runs: a number outside 1 to 12 after F, a trailing
    // character, a lower-case letter, two letters, or nothing after the prefix must all give 0 and
    // not a neighbouring key's usage.
    const Case cases[] = {
        {"KeyA", usage::a},
        {"KeyD", usage::d},
        {"KeyZ", 29},
        {"Digit1", usage::digit1},
        {"Digit0", usage::digit0},
        {"Digit5", 34},
        {"Numpad1", usage::keypad1},
        {"Numpad5", usage::keypad5},
        {"Numpad9", usage::keypad9},
        {"Numpad0", usage::keypad0},
        {"NumpadDecimal", usage::keypadDot},
        {"NumpadEnter", usage::keypadEnter},
        {"F1", usage::f1},
        {"F10", usage::f10},
        {"F12", usage::f12},
        {"Escape", usage::escape},
        {"Enter", usage::enter},
        {"ArrowLeft", usage::left},
        {"ArrowRight", usage::right},
        {"Home", usage::home},
        {"End", usage::end},
        {"PageUp", usage::pageUp},
        {"PageDown", usage::pageDown},
        {"ShiftLeft", usage::leftShift},
        {"F13", 0},
        {"F0", 0},
        {"F1x", 0},
        {"Keya", 0},
        {"KeyAB", 0},
        {"Digit", 0},
        {"NumpadX", 0},
        {"Fn", 0},
        {"", 0},
        {"MediaPlayPause", 0},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(usageOfKeyCode(each.code), each.usage) << each.code;
    }
    // Through both steps: what the viewer's table reads.
    EXPECT_EQ(keyWordFor({usageOfKeyCode("ArrowLeft"), 0, none}), 0x4B00);
    // Num Lock is on, so the keypad's 5 carries its character: 4Ch is the scan code and 35h is
    // '5'. With Num Lock off the word would be 0x4C00.
    EXPECT_EQ(keyWordFor({usageOfKeyCode("Numpad5"), 0, numLock}), 0x4C35);
    EXPECT_EQ(keyWordFor({usageOfKeyCode("KeyD"), 'd', shift}), 0x2044);
}

TEST(KeyMapping, AltEnterIsTheFullScreenSwitch) {
    struct Case {
        const char* what;
        HostKey key;
        bool toggles;
    };
    // Either Enter key counts, and Num Lock being on does not matter, but Ctrl held as well
    // cancels the switch. Alt with another key is no switch either.
    const Case cases[] = {
        {"Alt+Enter", {usage::enter, 0, alt}, true},
        {"Alt+keypad Enter", {usage::keypadEnter, 0, KeyModifiers{.alt = true, .numLock = true}}, true},
        {"Enter", {usage::enter, 0, none}, false},
        {"Ctrl+Alt+Enter", {usage::enter, 0, KeyModifiers{.ctrl = true, .alt = true}}, false},
        {"Alt+d", {usage::d, 'd', alt}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(togglesFullScreen(c.key), c.toggles) << c.what;
    }
}

// The buffer outlives a single test, so it is emptied on both sides: keys left by one test would
// otherwise come out first in the next.
class TypeAhead : public ::testing::Test {
protected:
    void SetUp() override { typeAheadClear(); }
    void TearDown() override { typeAheadClear(); }
};

TEST_F(TypeAhead, KeyWordsBecomeKeyTexts) {
    struct Case {
        std::uint16_t word;
        // A std::string and not a C string, because extended keys start with a zero byte. The s
        // suffix on those literals keeps it: without the suffix "\0M" would convert to an empty
        // string.
        std::string text;
    };
    // A word with a character gives one byte; one without gives a zero byte and then the scan
    // code, so 0x4D00 becomes 0 and 'M' (4Dh). E0h in the low byte depends on the high one: with a
    // scan code it marks a grey key and is dropped, as in 0x4DE0, but in 0x00E0 it is the
    // character itself.
    const Case cases[] = {
        {0x2064, "d"},       {0x2044, "D"},       {0x011B, "\x1B"}, {0x1C0D, "\r"},   {0x4D00, "\0M"s},
        {0x4B00, "\0K"s},    {0x4900, "\0I"s},    {0x5100, "\0Q"s}, {0x4700, "\0G"s}, {0x4F00, "\0O"s},
        {0x4400, "\0D"s},    {0x8500, "\0\x85"s}, {0x4DE0, "\0M"s},  // the enhanced keyboard's marking of a grey key
        {0x00E0, "\xE0"},                                            // character E0h typed on the keypad with Alt
        {0x0300, "\0\x03"s},                                         // Ctrl+2: character 0 is the extended form
    };
    for (const Case& c : cases) {
        // One push and one poll per case, so the buffer is empty again before the next word. The
        // assertion stops the test if a push is refused, since the poll would then have nothing to
        // show.
        ASSERT_TRUE(typeAheadPush(c.word));
        EXPECT_EQ(pollKey(), c.text) << std::hex << c.word;
    }
    // An empty buffer gives an empty text; it does not block.
    EXPECT_EQ(pollKey(), "");
}

TEST_F(TypeAhead, HoldsFifteenKeysOldestFirstAndDropsTheRest) {
    // The BIOS ring has 16 words and keeps one free: written out here rather
    // than taken from the code under test.
    constexpr int biosTypeAheadKeys = 15;
    for (int i = 0; i < biosTypeAheadKeys; ++i) {
        // The scan code stays that of A throughout, which does no harm here: the text of a word
        // with a character is taken from the low byte, so the keys read back as 'a' to 'o'.
        EXPECT_TRUE(typeAheadPush(static_cast<std::uint16_t>(0x1E00 | ('a' + i)))) << i;
    }
    // The newcomer is refused and the stored keys stay as they are, as the loop below confirms by
    // reading 'a' to 'o' and then nothing.
    EXPECT_FALSE(typeAheadPush(0x2C7A)) << "the 16th key is dropped";
    for (int i = 0; i < biosTypeAheadKeys; ++i) {
        EXPECT_EQ(pollKey(), std::string(1, static_cast<char>('a' + i))) << i;
    }
    EXPECT_EQ(pollKey(), "");

    // Taking keys out makes room again, around the ring.
    for (int round = 0; round < 40; ++round) {
        // Each round adds two keys and takes two, so the buffer never fills, but 80 words pass
        // through it in all. That carries the positions around a 16-word ring five times.
        ASSERT_TRUE(typeAheadPush(static_cast<std::uint16_t>(0x0200 | ('0' + round % 10))));
        ASSERT_TRUE(typeAheadPush(0x3920));
        EXPECT_EQ(pollKey(), std::string(1, static_cast<char>('0' + round % 10))) << round;
        EXPECT_EQ(pollKey(), " ") << round;
    }
    EXPECT_FALSE(keyInputEnded()) << "until initKeyboard the buffer is all there is, and it never ends";
}

TEST_F(TypeAhead, DiscardingDropsEveryTypedKey) {
    typeAheadPush(0x2064);
    typeAheadPush(0x4D00);
    discardTypedKeys();
    EXPECT_EQ(pollKey(), "");
    // A discard must leave the buffer usable, not just empty: a key typed afterwards goes in and
    // comes out as usual.
    EXPECT_TRUE(typeAheadPush(0x1E61));
    EXPECT_EQ(pollKey(), "a");
}

TEST_F(TypeAhead, ClosingTheWindowIsEscAfterTheKeysTypedBeforeAndSurvivesAFullBufferAndADiscard) {
    // Filled to the brim so that the close request finds no free place. The Esc must still come,
    // and only after these keys.
    for (int i = 0; i < typeAheadCapacity; ++i) {
        typeAheadPush(0x2064);
    }
    requestWindowClose();
    for (int i = 0; i < typeAheadCapacity; ++i) {
        EXPECT_EQ(pollKey(), "d") << i;
    }
    EXPECT_EQ(pollKey(), "\x1B");
    EXPECT_EQ(pollKey(), "") << "one Esc for one request";

    // Second part: the discards take away the waiting 'd' but not the request. Discarding twice
    // shows that the request is not used up by the first one.
    typeAheadPush(0x2064);
    requestWindowClose();
    discardTypedKeys();
    discardTypedKeys();
    EXPECT_EQ(pollKey(), "\x1B");
}

// All the words of bytes that arrive in one piece, with nothing after them.
std::vector<std::uint16_t> decodeAll(std::string_view bytes) {
    // The decoder holds back bytes that may still grow into a sequence. finishTerminalBytes says
    // that nothing more is coming, which turns a lone Esc into its key and lets a cut-off sequence
    // vanish; it therefore has to follow the decoding.
    TerminalKeyDecoder decoder;
    std::vector<std::uint16_t> words = decodeTerminalBytes(decoder, bytes);
    for (const std::uint16_t w : finishTerminalBytes(decoder)) words.push_back(w);
    return words;
}

TEST(TerminalKeys, BytesAndEscapeSequencesBecomeKeyWords) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::uint16_t> words;
    };
    // In "\x1B[1;5C" the 5 means Ctrl and in "\x1B[1;2P" the 2 means Shift. An Esc followed by
    // something that cannot continue a sequence is a key of its own, and the next byte is decoded
    // afresh. When a sequence is broken off, only its own bytes are lost: the CR in "\x1B[1\rx"
    // still gives Enter. Some literals are split because a hex escape takes in every hex digit
    // after it: "\x1B" and "d" written together would be one number.
    const Case cases[] = {
        {"letters", "dD", {0x2064, 0x2044}},
        {"digits and a shifted one", "19!", {0x0231, 0x0A39, 0x0221}},
        {"Enter arrives as CR", "\r", {0x1C0D}},
        {"Backspace as DEL or BS", "\x7F\b", {0x0E08, 0x0E08}},
        {"Tab and Space", "\t ", {0x0F09, 0x3920}},
        {"Ctrl+D", "\x04", {0x2004}},
        {"a lone Esc", "\x1B", {0x011B}},
        {"two Escs", "\x1B\x1B", {0x011B, 0x011B}},
        {"cursor keys", "\x1B[A\x1B[B\x1B[C\x1B[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        {"cursor keys, application mode", "\x1BOC\x1BOD", {0x4D00, 0x4B00}},
        {"Home and End", "\x1B[H\x1B[F\x1BOH\x1BOF", {0x4700, 0x4F00, 0x4700, 0x4F00}},
        {"Home and End, numbered", "\x1B[1~\x1B[4~\x1B[7~\x1B[8~", {0x4700, 0x4F00, 0x4700, 0x4F00}},
        {"PgUp, PgDn, Ins, Del", "\x1B[5~\x1B[6~\x1B[2~\x1B[3~", {0x4900, 0x5100, 0x5200, 0x5300}},
        {"F1 to F4", "\x1BOP\x1BOQ\x1BOR\x1BOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
        {"F5 to F12",
         "\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~\x1B[23~\x1B[24~",
         {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600}},
        {"the Linux console's F1 and F5", "\x1B[[A\x1B[[E", {0x3B00, 0x3F00}},
        {"Ctrl+Right", "\x1B[1;5C", {0x7400}},
        {"Shift+F1", "\x1B[1;2P", {0x5400}},
        {"Shift+Tab", "\x1B[Z", {0x0F00}},
        {"Esc, then d",
         "\x1B"
         "d",
         {0x011B, 0x2064}},
        {"Esc, then 3",
         "\x1B"
         "3",
         {0x011B, 0x0433}},
        {"Esc, then Enter", "\x1B\r", {0x011B, 0x1C0D}},
        {"Esc, then a sequence", "\x1B\x1B[C", {0x011B, 0x4D00}},
        {"mixed", "a\x1B[Bc", {0x1E61, 0x5000, 0x2E63}},
        {"an unknown sequence gives nothing", "\x1B[99~x", {0x2D78}},
        {"a sequence broken by a control character gives nothing", "\x1B[1\rx", {0x1C0D, 0x2D78}},
        {"a sequence broken by Esc gives nothing", "\x1B[1\x1B[D", {0x4B00}},
        {"a cut-off sequence gives nothing", "\x1B[1;", {}},
        {"non-ASCII gives nothing",
         "\xC3\xA9"
         "e",
         {0x1265}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), c.words) << c.what;
    }
}

TEST(TerminalKeys, AnUnfinishedSequenceWaitsForItsRestAndNoPartOfItIsAKey) {
    struct Case {
        std::string first, rest;
        std::vector<std::uint16_t> words;
    };
    // With two Escs the first is released as a key once the second arrives. The second stays
    // behind, as it may itself begin a sequence, so one word is expected and not two.
    const Case cases[] = {
        {"\x1B", "[A", {0x4800}},        {"\x1B[", "A", {0x4800}},   {"\x1B[1;5", "C", {0x7400}},
        {"\x1BO", "P", {0x3B00}},        {"\x1B[[", "B", {0x3C00}},  {"\x1B[1", "5~", {0x3F00}},
        {"\x1B", "d", {0x011B, 0x2064}}, {"\x1B", "\x1B", {0x011B}},
    };
    for (const Case& c : cases) {
        TerminalKeyDecoder decoder;
        // Leaves out the leading Esc, so that a failure message does not send a live escape
        // sequence to the terminal. For a first piece of Esc alone this prints nothing.
        EXPECT_EQ(decodeTerminalBytes(decoder, c.first), std::vector<std::uint16_t>{}) << c.first.substr(1);
        EXPECT_FALSE(decoder.pending.empty()) << c.first.substr(1);
        EXPECT_EQ(decodeTerminalBytes(decoder, c.rest), c.words) << c.first.substr(1) << " then " << c.rest;
    }
}

TEST(TerminalKeys, HundredsOfSequencesInOddSizedPiecesGiveTheSameKeys) {
    const std::string keys[] = {"\x1B[A",
                                "\x1B[1;5C",
                                "\x1B[15~",
                                "\x1BOP",
                                "\x1B[[E",
                                "d",
                                "\x1B"
                                "3",
                                "\x1B[D",
                                "\x1B[5~",
                                "7"};
    std::string bytes;
    // 7 and 10 have no common factor, so the index visits all ten entries in mixed order (0, 7, 4,
    // 1, ...), each 40 times in 400 steps.
    for (int i = 0; i < 400; ++i) bytes += keys[(i * 7) % std::size(keys)];
    const std::vector<std::uint16_t> whole = decodeAll(bytes);
    // Nine entries give one key and one gives two: 40 * (9 + 2) = 440.
    ASSERT_EQ(whole.size(), 440u) << "Esc then 3 is two keys";

    // Size 1 cuts inside every sequence, and the odd sizes make the cuts drift through them. The
    // last piece may be shorter, since substr stops at the end.
    for (const std::size_t pieceSize : {1, 2, 3, 5, 7, 13, 255, 256}) {
        TerminalKeyDecoder decoder;
        std::vector<std::uint16_t> words;
        for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
            for (const std::uint16_t w : decodeTerminalBytes(decoder, std::string_view(bytes).substr(at, pieceSize))) {
                words.push_back(w);
            }
        }
        // No finishing call is needed here: the last entry, at index 399 * 7 % 10 = 3, is the
        // complete F1 sequence, so nothing may be left waiting.
        EXPECT_TRUE(decoder.pending.empty()) << pieceSize;
        EXPECT_EQ(words, whole) << "pieces of " << pieceSize;
    }
}

// The key sources read standard input, so each runs in a child process with
// its own standard input, and reports what it saw as one line of text.
std::string inChild(void (*prepareInput)(), std::string (*run)()) {
    int report[2];
    if (pipe(report) != 0) return "pipe failed";
    // Text still in the buffer would be copied by the fork and could then be printed by both
    // processes.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        prepareInput();
        const std::string seen = run();
        const ssize_t put = write(report[1], seen.data(), seen.size());
        // Ends the child at once, without running exit handlers or returning into the test runner
        // that it holds a copy of.
        _exit(put == static_cast<ssize_t>(seen.size()) ? 0 : 1);
    }
    // Must come before the reading: while this process keeps a write end open, read never reports
    // the end and the loop would hang.
    close(report[1]);
    std::string seen;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(report[0], chunk, sizeof chunk)) > 0) seen.append(chunk, static_cast<std::size_t>(got));
    close(report[0]);
    int status = 0;
    // Waits only after the pipe is drained. The other way round, a child with a report larger than
    // the pipe holds would block in write while its parent blocked here.
    waitpid(child, &status, 0);
    return seen;
}

// Key texts, shown printable: extended keys as "<0,M>".
std::string shown(const std::string& text) {
    // The scan code is shown as its character, so Right (4Dh) becomes "<0,M>".
    if (text.size() == 2 && text[0] == '\0') return "<0," + text.substr(1) + ">";
    // The cast matters for bytes from 80h up: as a signed char they would be negative and pass for
    // control characters. An empty text is returned as it is and shows in the reports as nothing
    // between two bars.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 32) return "<" + std::to_string(text[0]) + ">";
    return text;
}

void pipeOfKeys(const char* keys) {
    int keyPipe[2];
    if (pipe(keyPipe) != 0) _exit(2);
    // The length leaves out the closing zero byte, which would otherwise count as one more key.
    // The write precedes any reading, so the keys have to fit into the pipe's own buffer.
    if (write(keyPipe[1], keys, std::char_traits<char>::length(keys)) < 0) _exit(2);
    // With the last write end closed, the reader finds the end of input after the final byte
    // instead of waiting for more.
    close(keyPipe[1]);
    dup2(keyPipe[0], STDIN_FILENO);
    close(keyPipe[0]);
}

TEST(KeySources, RedirectedInputGivesOneByteAKeyThenEnds) {
    // Both arguments are lambdas without captures, since inChild takes plain function pointers.
    const std::string seen = inChild([] { pipeOfKeys("dA\x1B"); },
                                     [] {
                                         initKeyboard();
                                         std::string s;
                                         // A discard drops the keys typed ahead but reads nothing
                                         // of the file: its bytes all come through.
                                         typeAheadPush(0x1E61);
                                         discardTypedKeys();
                                         // Three bytes and four polls: the last one meets the end
                                         // and gives an empty text, hence the two bars in a row in
                                         // the expected line.
                                         for (int i = 0; i < 4; ++i) {
                                             s += shown(pollKey()) + "|";
                                         }
                                         s += keyInputEnded() ? "ended" : "going on";
                                         return s;
                                     });
    EXPECT_EQ(seen, "d|A|<27>||ended");
}

TEST(KeySources, NoTerminalNoWindowNoRedirectionEndsAtOnce) {
    const std::string seen = inChild(
        [] {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            // Without these two variables there is no X11 or Wayland display to open a window on.
            // The change is made in the child, so the other tests keep their environment.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        },
        [] {
            initKeyboard();
            // Kept in a variable so that the poll surely happens before keyInputEnded is asked;
            // the order of operands within one sum is not fixed.
            const std::string key = pollKey();
            return (keyInputEnded() ? "ended" : "going on") + std::string("|") + shown(key);
        });
    EXPECT_EQ(seen, "ended|");
}

// Global because the functions given to inChild cannot capture anything. It is set in the child,
// so the parent's copy stays -1.
int terminalMaster = -1;

void pseudoTerminalInput() {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the process. The
    // slave can be opened only after grantpt and unlockpt. The master stays open, as the tests
    // type by writing to it.
    terminalMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminalMaster < 0 || grantpt(terminalMaster) != 0 || unlockpt(terminalMaster) != 0) _exit(2);
    const int slave = open(ptsname(terminalMaster), O_RDWR | O_NOCTTY);
    if (slave < 0) _exit(2);
    dup2(slave, STDIN_FILENO);
    close(slave);
}

std::string localFlags() {
    termios t{};
    tcgetattr(STDIN_FILENO, &t);
    // ICANON is the line mode, in which input is handed over a line at a time; "raw" here means
    // just that this flag is off.
    return std::string((t.c_lflag & ECHO) ? "echo" : "no echo") + ((t.c_lflag & ICANON) ? ", lines" : ", raw");
}

TEST(KeySources, TheTerminalIsRawWithoutEchoAndPutBackAfterwards) {
    const std::string seen = inChild(pseudoTerminalInput, [] {
        std::string s = localFlags() + "|";
        initKeyboard();
        s += localFlags() + "|";
        s += shown(pollKey()) + "|";  // nothing typed: no waiting
        const char typed[] = "\x1B[Cd\r";
        if (write(terminalMaster, typed, sizeof typed - 1) < 0) return std::string("write failed");
        std::string keys;
        int got = 0;
        // A poll may come back empty, so the loop counts keys and not polls. The limit makes a
        // lost key fail the comparison instead of hanging the test.
        for (int tries = 0; tries < 200 && got < 3; ++tries) {
            const std::string key = pollKey();
            got += !key.empty();
            keys += shown(key);
        }
        s += keys + "|" + (keyInputEnded() ? "ended" : "going on") + "|";
        restoreTerminal();
        s += localFlags();
        return s;
    });
    // The flags are those before, during and after use. The empty field is the poll before
    // anything was typed, and <13> is the Enter that arrived as CR.
    EXPECT_EQ(seen, "echo, lines|no echo, raw||<0,M>d<13>|going on|echo, lines");
}

// Keys typed on the pseudo-terminal, read until none has come for a while.
std::string typedKeys(const std::string& typed) {
    if (write(terminalMaster, typed.data(), typed.size()) < 0) return "write failed";
    std::string keys;
    for (int quiet = 0; quiet < 20;) {
        const std::string key = pollKey();
        // Any key starts the count again, so the loop ends only after 20 empty polls in a row.
        quiet = key.empty() ? quiet + 1 : 0;
        keys += shown(key);
    }
    return keys;
}

TEST(KeySources, ManyArrowKeysAtOnceGiveOnlyArrowKeys) {
    // Far more than one read takes: the reads end inside sequences.
    const std::string seen = inChild(pseudoTerminalInput, [] {
        initKeyboard();
        std::string typed;
        for (int i = 0; i < 300; ++i) typed += "\x1B[A";
        std::string keys = typedKeys(typed);
        // Takes out each Up (48h, shown as H). Erasing moves the rest down to the same position,
        // so the search goes on from there without a step. A sequence torn at the edge of a read
        // would leave pieces such as "[" or "A" behind. The number of arrows is not checked,
        // because the type-ahead buffer may drop some.
        for (std::size_t at = 0; (at = keys.find("<0,H>", at)) != std::string::npos;) keys.erase(at, 5);
        return keys;
    });
    EXPECT_EQ(seen, "") << "every key was Up, or lost to a full buffer";
}

TEST(KeySources, EscAloneIsEscOnceNothingFollowsIt) {
    const std::string seen = inChild(pseudoTerminalInput, [] {
        initKeyboard();
        return typedKeys("\x1B") + "|" +
               typedKeys(
                   "\x1B"
                   "3") +
               "|" + typedKeys("\x1B[C");
    });
    // The same leading byte has three outcomes: a key when nothing follows, a key before the 3,
    // and no key at all as the start of Right.
    EXPECT_EQ(seen, "<27>|<27>3|<0,M>");
}

TEST(KeySources, AProgramRunMeanwhileGetsTheTerminalWithoutEchoOrLineEditing) {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char folder[] = "/tmp/mok2dump-lend-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string interpreter = std::string(folder) + "/interpreter";
    const std::string report = std::string(folder) + "/stty";
    std::ofstream(interpreter) << "#!/bin/sh\n# $1 is /C, $2 the line\nstty -a > \"$2\"\n";
    chmod(interpreter.c_str(), 0700);

    // Static so that the lambda below can use it without a capture. It is filled before the fork
    // and so reaches the child with the copied memory, as COMSPEC does with the environment.
    static std::string reportPath;
    reportPath = report;
    setenv("COMSPEC", interpreter.c_str(), 1);
    const std::string seen = inChild(pseudoTerminalInput, [] {
        initKeyboard();
        runCommand(reportPath);
        return localFlags();
    });
    unsetenv("COMSPEC");
    std::stringstream modes;
    modes << std::ifstream(report).rdbuf();
    EXPECT_EQ(seen, "no echo, raw") << "raw afterwards";
    // Keys typed meanwhile stay in the terminal's queue for the viewer.
    EXPECT_NE(modes.str().find("-icanon"), std::string::npos) << modes.str();
    // The space after the word keeps other settings such as -echonl from matching.
    EXPECT_NE(modes.str().find("-echo "), std::string::npos) << modes.str();
    // What the program prints still reaches the screen as lines.
    EXPECT_EQ(modes.str().find("-opost"), std::string::npos) << modes.str();
    std::filesystem::remove_all(folder);
}

// Reads what the program wrote to the terminal until `wanted` shows, or for
// at most the given time.
std::string readTerminalUntil(int master, const std::string& wanted, int timeoutMs) {
    std::string seen;
    // Searches all the text so far, as the wanted words may be split between two reads. Each round
    // counts as 20 ms even if output came sooner, so 5000 means at most 250 rounds. When the time
    // is up, whatever was seen is returned for the caller to judge.
    for (int waited = 0; waited < timeoutMs && seen.find(wanted) == std::string::npos; waited += 20) {
        pollfd output{master, POLLIN, 0};
        // Asking poll first keeps the read from blocking beyond the time limit.
        if (poll(&output, 1, 20) > 0) {
            char chunk[256];
            const ssize_t got = read(master, chunk, sizeof chunk);
            if (got > 0) seen.append(chunk, static_cast<std::size_t>(got));
        }
    }
    return seen;
}

bool exitsWithin(pid_t child, int timeoutMs, int& status) {
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        // WNOHANG makes this a look and not a wait: it gives 0 while the child runs. A true result
        // has also reaped the child, so its status is valid then and the pid must not be waited
        // for again.
        if (waitpid(child, &status, WNOHANG) == child) return true;
        usleep(10'000);
    }
    return false;
}

// At a terminal the report asks for a key and waits for it; a key typed
// before the prompt does not count.
TEST(FatalReport, AtATerminalItPromptsAndWaitsForAKey) {
    // Done by hand and not through inChild, because this process has to type while the child is
    // running and then look at its exit status.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // Copied at once, as ptsname returns a pointer to storage that a later call may overwrite.
    const std::string slaveName = ptsname(master);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) _exit(2);
        dup2(slave, STDIN_FILENO);
        // Output goes to the pseudo-terminal as well, so the prompt can be read from the master.
        dup2(slave, STDOUT_FILENO);
        close(slave);
        close(master);
        initKeyboard();
        // The child's branch has no exit of its own: this call ends the process, with the status
        // checked below.
        reportFatalError("Disk full");
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(write(master, "x", 1), 1) << "typed before the prompt";
    const std::string shownText = readTerminalUntil(master, "Hit any key to return to system", 5000);
    EXPECT_NE(shownText.find("Disk full in module MOK2DUMP at address "), std::string::npos) << shownText;
    EXPECT_NE(shownText.find("Hit any key to return to system"), std::string::npos) << shownText;
    int status = 0;
    // The 'x' has been in the queue since before the prompt. If it counted as the answer, the
    // child would be gone within these 600 ms.
    EXPECT_FALSE(exitsWithin(child, 600, status)) << "ended without waiting for a key";
    ASSERT_EQ(write(master, "y", 1), 1);
    ASSERT_TRUE(exitsWithin(child, 5000, status)) << "a key typed after the prompt ends the wait";
    // A normal exit with status 1, as opposed to an end by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    close(master);
}

}  // namespace
