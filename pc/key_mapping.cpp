/*
 * Turns a host key into the word the PC BIOS would deliver for it, and finds the key that types a
 * given character. pcKeyFor takes the layout's letter or the key position to a scan code and a
 * flag for the grey keys; biosKeyWord uses that flag to choose one of two word tables, then the
 * modifiers to choose a column of the row. keyTypingCharacter runs the main table backwards, from
 * character to key and modifiers. The tables are constant and no state is kept between calls, so
 * the result depends on the arguments alone.
 */
#include "pc/key_mapping.h"

#include <array>

namespace {

// ---- Step 1: host key position (USB HID usage) -> PC scan code ----

struct UsageRow {
    std::uint16_t usage;
    std::uint8_t scanCode;
    // Selects greyBiosKeyRows in step 2. Without it the grey arrows would be taken for their
    // keypad twins, which have the same scan codes, and Num Lock would turn them into digits.
    bool extended = false;
};

constexpr bool grey = true;

// The letter keys' scan codes, a to z. USB numbers the letters in
// alphabetical order from usage 4, which serves layouts that report no letter.
constexpr std::array<std::uint8_t, 26> letterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
constexpr std::uint16_t usageOfA = 4;

// pcKeyFor reads these rows only after both letter tests have failed, so usages 4 to 29 need no
// row. A usage without a row, such as 70 or 72, ends as scan code 0 and then as noKeyWord.
constexpr UsageRow usageRows[] = {
    // The digit row, 1 to 9 then 0.
    {30, 0x02},
    {31, 0x03},
    {32, 0x04},
    {33, 0x05},
    {34, 0x06},
    {35, 0x07},
    {36, 0x08},
    {37, 0x09},
    {38, 0x0A},
    {39, 0x0B},
    {40, scanCode::enter},
    {41, scanCode::escape},
    {42, 0x0E},  // Backspace
    {43, scanCode::tab},
    {44, 0x39},  // Space
    {45, 0x0C},
    {46, 0x0D},
    {47, 0x1A},
    {48, 0x1B},
    {49, 0x2B},
    {50, 0x2B},  // - = [ ] \ and its non-US twin
    {51, 0x27},
    {52, 0x28},
    {53, 0x29},
    {54, 0x33},
    {55, 0x34},
    {56, 0x35},  // ; ' ` , . /
    {57, 0x3A},  // Caps Lock
    {58, scanCode::f1},
    {59, 0x3C},
    {60, 0x3D},
    {61, 0x3E},
    {62, 0x3F},
    {63, 0x40},
    {64, 0x41},
    {65, 0x42},
    {66, 0x43},
    {67, 0x44},  // F1-F10
    {68, scanCode::f11},
    {69, scanCode::f12},
    {71, 0x46},  // Scroll Lock
    {73, scanCode::insert, grey},
    {74, scanCode::home, grey},
    {75, scanCode::pageUp, grey},
    {76, scanCode::del, grey},
    {77, scanCode::end, grey},
    {78, scanCode::pageDown, grey},
    {79, scanCode::right, grey},
    {80, scanCode::left, grey},
    {81, scanCode::down, grey},
    {82, scanCode::up, grey},
    {83, 0x45},  // Num Lock
    {84, 0x35, grey},
    {85, 0x37},
    {86, 0x4A},
    {87, 0x4E},
    {88, scanCode::enter, grey},  // keypad / * - + Enter
    {89, 0x4F},
    {90, 0x50},
    {91, 0x51},
    {92, 0x4B},
    {93, 0x4C},
    {94, 0x4D},  // keypad 1-6
    {95, 0x47},
    {96, 0x48},
    {97, 0x49},
    {98, 0x52},
    {99, 0x53},  // keypad 7-9, 0, .
    {224, 0x1D},
    {225, 0x2A},
    {226, 0x38},  // left Ctrl Shift Alt
    {228, 0x1D, grey},
    {229, 0x36},
    {230, 0x38, grey},  // right Ctrl Shift Alt
};

// ---- Step 2: PC scan code + shift states -> BIOS key word ----

enum class KeyKind {
    plain,
    letter,  // Caps Lock inverts Shift
    // For these keys the shifted word is the digit or the point, so Num Lock alone gives the digit
    // and Num Lock with Shift gives the cursor word again.
    keypad,  // Num Lock inverts Shift; the shifted word is the digit
};

struct BiosKeyRow {
    std::uint8_t scanCode;
    KeyKind kind;
    // Complete key words, scan code included, because some combinations report a scan code other
    // than the key's own. 0 is noKeyWord: the combination gives nothing.
    std::uint16_t normal, shifted, withCtrl, withAlt;
};

// word(0x1E, 'a') is 0x1E61. The character must lie in 0 to 255, or it would spill into the scan
// code's byte.
constexpr std::uint16_t word(int scan, int character) { return static_cast<std::uint16_t>(scan << 8 | character); }

// Ctrl gives the letter's place in the alphabet: 'c' becomes 3, so Ctrl+C is 0x2E03. Alt keeps the
// scan code and has character 0. The arithmetic needs a lower-case letter.
constexpr BiosKeyRow letter(std::uint8_t scan, char lower) {
    return {
        scan,         KeyKind::letter, word(scan, lower), word(scan, lower - 'a' + 'A'), word(scan, lower - 'a' + 1),
        word(scan, 0)};
}

// F1-F10 with Shift, Ctrl and Alt have their own scan codes, 25, 35 and 45 on.
constexpr BiosKeyRow functionKey(std::uint8_t scan) {
    // F1 is 0x3B, so its words are 0x3B00, 0x5400 with Shift, 0x5E00 with Ctrl and 0x6800 with
    // Alt. F11 and F12 do not follow these offsets and are written out as plain rows.
    return {scan, KeyKind::plain, word(scan, 0), word(scan + 0x19, 0), word(scan + 0x23, 0), word(scan + 0x2D, 0)};
}

constexpr BiosKeyRow plain(std::uint8_t scan, std::uint16_t normal, std::uint16_t shifted, std::uint16_t withCtrl,
                           std::uint16_t withAlt) {
    return {scan, KeyKind::plain, normal, shifted, withCtrl, withAlt};
}

constexpr BiosKeyRow keypad(std::uint8_t scan, char digit, std::uint16_t withCtrl) {
    // Alt gives no word on these keys; the grey twins do have Alt words, in their own table.
    return {scan, KeyKind::keypad, word(scan, 0), word(scan, digit), withCtrl, noKeyWord};
}

// Keep the rows in scan code order: keyTypingCharacter takes the first row that matches. '-' is
// found at 0x0C before the keypad's 0x4A, and character 13 at Enter (0x1C) before Ctrl+M (0x32).
constexpr BiosKeyRow biosKeyRows[] = {
    plain(scanCode::escape, escapeKeyWord, escapeKeyWord, escapeKeyWord, word(scanCode::escape, 0)),
    plain(0x02, 0x0231, 0x0221, 0, 0x7800),
    plain(0x03, 0x0332, 0x0340, 0x0300, 0x7900),
    plain(0x04, 0x0433, 0x0423, 0, 0x7A00),
    plain(0x05, 0x0534, 0x0524, 0, 0x7B00),
    plain(0x06, 0x0635, 0x0625, 0, 0x7C00),
    plain(0x07, 0x0736, 0x075E, 0x071E, 0x7D00),
    plain(0x08, 0x0837, 0x0826, 0, 0x7E00),
    plain(0x09, 0x0938, 0x092A, 0, 0x7F00),
    plain(0x0A, 0x0A39, 0x0A28, 0, 0x8000),
    plain(0x0B, 0x0B30, 0x0B29, 0, 0x8100),
    plain(0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200),
    plain(0x0D, 0x0D3D, 0x0D2B, 0, 0x8300),
    plain(0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00),  // Backspace
    plain(scanCode::tab, 0x0F09, 0x0F00, 0x9400, 0xA500),
    letter(0x10, 'q'),
    letter(0x11, 'w'),
    letter(0x12, 'e'),
    letter(0x13, 'r'),
    letter(0x14, 't'),
    letter(0x15, 'y'),
    letter(0x16, 'u'),
    letter(0x17, 'i'),
    letter(0x18, 'o'),
    letter(0x19, 'p'),
    plain(0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00),
    plain(0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00),
    plain(scanCode::enter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00),
    letter(0x1E, 'a'),
    letter(0x1F, 's'),
    letter(0x20, 'd'),
    letter(0x21, 'f'),
    letter(0x22, 'g'),
    letter(0x23, 'h'),
    letter(0x24, 'j'),
    letter(0x25, 'k'),
    letter(0x26, 'l'),
    plain(0x27, 0x273B, 0x273A, 0, 0x2700),
    plain(0x28, 0x2827, 0x2822, 0, 0x2800),
    plain(0x29, 0x2960, 0x297E, 0, 0x2900),
    plain(0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00),
    letter(0x2C, 'z'),
    letter(0x2D, 'x'),
    letter(0x2E, 'c'),
    letter(0x2F, 'v'),
    letter(0x30, 'b'),
    letter(0x31, 'n'),
    letter(0x32, 'm'),
    plain(0x33, 0x332C, 0x333C, 0, 0x3300),
    plain(0x34, 0x342E, 0x343E, 0, 0x3400),
    plain(0x35, 0x352F, 0x353F, 0, 0x3500),
    plain(0x37, 0x372A, 0x372A, 0x9600, 0x3700),  // keypad *
    plain(0x39, 0x3920, 0x3920, 0x3920, 0x3920),  // Space
    functionKey(scanCode::f1),
    functionKey(0x3C),
    functionKey(0x3D),
    functionKey(0x3E),
    functionKey(0x3F),
    functionKey(0x40),
    functionKey(0x41),
    functionKey(0x42),
    functionKey(0x43),
    functionKey(0x44),
    keypad(scanCode::home, '7', 0x7700),
    keypad(scanCode::up, '8', 0x8D00),
    keypad(scanCode::pageUp, '9', 0x8400),
    plain(0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00),  // keypad -
    keypad(scanCode::left, '4', 0x7300),
    keypad(0x4C, '5', 0x8F00),
    keypad(scanCode::right, '6', 0x7400),
    plain(0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00),  // keypad +
    keypad(scanCode::end, '1', 0x7500),
    keypad(scanCode::down, '2', 0x9100),
    keypad(scanCode::pageDown, '3', 0x7600),
    keypad(scanCode::insert, '0', 0x9200),
    keypad(scanCode::del, '.', 0x9300),
    plain(scanCode::f11, 0x8500, 0x8700, 0x8900, 0x8B00),
    plain(scanCode::f12, 0x8600, 0x8800, 0x8A00, 0x8C00),
};

// The grey keys give the cursor words whatever Shift and Num Lock say; with
// Alt they have scan codes of their own, 50h above their keypad twins.
constexpr BiosKeyRow greyCursor(std::uint8_t scan, std::uint16_t withCtrl) {
    // Up is 0x48, so Alt+Up is 0x9800. The kind is plain, which keeps Num Lock from having any
    // effect in biosKeyWord.
    return {scan, KeyKind::plain, word(scan, 0), word(scan, 0), withCtrl, word(scan + 0x50, 0)};
}

// A table apart from biosKeyRows because the scan codes repeat there with other words: scan code
// 0x35 is the main block's / in that table and the keypad's / in this one.
constexpr BiosKeyRow greyBiosKeyRows[] = {
    greyCursor(scanCode::home, 0x7700),
    greyCursor(scanCode::up, 0x8D00),
    greyCursor(scanCode::pageUp, 0x8400),
    greyCursor(scanCode::left, 0x7300),
    greyCursor(scanCode::right, 0x7400),
    greyCursor(scanCode::end, 0x7500),
    greyCursor(scanCode::down, 0x9100),
    greyCursor(scanCode::pageDown, 0x7600),
    greyCursor(scanCode::insert, 0x9200),
    greyCursor(scanCode::del, 0x9300),
    plain(scanCode::enter, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600),  // keypad Enter
    plain(0x35, 0x352F, 0x352F, 0x9500, 0xA400),             // keypad /
};

// The array is taken by reference so that n is deduced and both tables can share the search. The
// pointer returned points into a constant table and stays valid; it is null when no row has the
// scan code.
template <std::size_t n>
const BiosKeyRow* findRow(const BiosKeyRow (&rows)[n], std::uint8_t scanCode) {
    for (const BiosKeyRow& row : rows) {
        if (row.scanCode == scanCode) {
            return &row;
        }
    }
    return nullptr;
}

constexpr std::uint16_t enterUsage = 40, keypadEnterUsage = 88;

}  // namespace

PcKey pcKeyFor(const HostKey& key) {
    // The layout's letter wins over the position. On a French layout the key at usage 20 types
    // 'a', so it gives 0x1E, the PC's A key, and not 0x10, the Q that the position alone would
    // give.
    if (key.layoutLetter >= 'a' && key.layoutLetter <= 'z') {
        return PcKey{letterScanCodes[key.layoutLetter - 'a'], false};
    }
    // No Latin letter was reported, so the position decides: usage 4 is the first entry, usage 29
    // the last.
    if (key.usage >= usageOfA && key.usage < usageOfA + letterScanCodes.size()) {
        return PcKey{letterScanCodes[key.usage - usageOfA], false};
    }
    for (const UsageRow& row : usageRows) {
        if (row.usage == key.usage) {
            return PcKey{row.scanCode, row.extended};
        }
    }
    return PcKey{};
}

std::uint16_t biosKeyWord(PcKey key, KeyModifiers modifiers) {
    const BiosKeyRow* row = key.extended ? findRow(greyBiosKeyRows, key.scanCode) : findRow(biosKeyRows, key.scanCode);
    if (row == nullptr) {
        return noKeyWord;
    }
    // The order of these tests is the precedence: Ctrl+Alt+C gives the Alt word 0x2E00. Shift and
    // the locks matter only when neither Alt nor Ctrl is down.
    if (modifiers.alt) {
        return row->withAlt;
    }
    if (modifiers.ctrl) {
        return row->withCtrl;
    }
    bool shifted = modifiers.shift;
    // The lock and Shift cancel each other: with Caps Lock on, A gives 0x1E41 and Shift+A gives
    // 0x1E61. Digits and signs are of kind plain, so Caps Lock leaves them alone.
    if (row->kind == KeyKind::letter && modifiers.capsLock) {
        shifted = !shifted;
    }
    if (row->kind == KeyKind::keypad && modifiers.numLock) {
        shifted = !shifted;
    }
    return shifted ? row->shifted : row->normal;
}

std::uint16_t keyWordFor(const HostKey& key) { return biosKeyWord(pcKeyFor(key), key.modifiers); }

bool togglesFullScreen(const HostKey& key) {
    return (key.usage == enterUsage || key.usage == keypadEnterUsage) && key.modifiers.alt && !key.modifiers.ctrl;
}

TypedCharacter keyTypingCharacter(char character) {
    // Made unsigned because char may be signed, and a negative value would never equal a low byte
    // of 0 to 255.
    const auto wanted = static_cast<std::uint8_t>(character);
    // Character 0 marks keys that type nothing, such as the F keys, so a search for it would
    // wrongly stop at the first such word.
    if (wanted == 0) {
        return {};
    }
    // The rows run in scan code order, so the main block's keys are found
    // before the keypad's twins of them.
    for (const BiosKeyRow& row : biosKeyRows) {
        if ((row.normal & 0xFF) == wanted) {
            return {PcKey{row.scanCode, false}, KeyModifiers{}};
        }
        // '!' is found here: the row of scan code 0x02 has the shifted word 0x0221, whose low byte
        // is 0x21. Within a row the unshifted word is tried first, so Space is given without
        // Shift.
        if ((row.shifted & 0xFF) == wanted) {
            return {PcKey{row.scanCode, false}, KeyModifiers{.shift = true}};
        }
        if (row.withCtrl != noKeyWord && (row.withCtrl & 0xFF) == wanted) {
            return {PcKey{row.scanCode, false}, KeyModifiers{.ctrl = true}};
        }
    }
    return {};
}
