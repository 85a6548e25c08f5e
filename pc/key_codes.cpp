/*
 * Turns a browser's key position name into the USB HID usage number of that key. Names in regular
 * runs (letters, digits, keypad digits, F keys) are worked out from their last characters; the
 * other names are looked up in a table by exact match. The run tests come first and check the
 * length as well as the prefix, so a name such as NumpadEnter falls through to the table.
 */
#include "pc/key_codes.h"

#include <array>

namespace {

struct CodeRow {
    std::string_view code;
    std::uint16_t usage;
};

// The codes that follow no numbered run (KeyA-KeyZ, Digit0-9, Numpad0-9 and
// F1-F12 are worked out below).
constexpr std::array<CodeRow, 46> codeRows{{
    {"Enter", 40},
    {"Escape", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"Minus", 45},
    {"Equal", 46},
    {"BracketLeft", 47},
    {"BracketRight", 48},
    {"Backslash", 49},
    {"Semicolon", 51},
    {"Quote", 52},
    {"Backquote", 53},
    {"Comma", 54},
    {"Period", 55},
    {"Slash", 56},
    {"CapsLock", 57},
    {"PrintScreen", 70},
    {"ScrollLock", 71},
    {"Pause", 72},
    {"Insert", 73},
    {"Home", 74},
    {"PageUp", 75},
    {"Delete", 76},
    {"End", 77},
    {"PageDown", 78},
    {"ArrowRight", 79},
    {"ArrowLeft", 80},
    {"ArrowDown", 81},
    {"ArrowUp", 82},
    {"NumLock", 83},
    {"NumpadDivide", 84},
    {"NumpadMultiply", 85},
    {"NumpadSubtract", 86},
    {"NumpadAdd", 87},
    {"NumpadEnter", 88},
    {"NumpadDecimal", 99},
    {"ControlLeft", 224},
    {"ShiftLeft", 225},
    {"AltLeft", 226},
    {"MetaLeft", 227},
    {"ControlRight", 228},
    {"ShiftRight", 229},
    {"AltRight", 230},
    {"MetaRight", 231},
    {"IntlBackslash", 100},
}};

constexpr std::uint16_t usageOfKeyA = 4, usageOfDigit1 = 30, usageOfF1 = 58, usageOfNumpad1 = 89;

// The digit after a prefix, as a run of usages numbers it: 1 to 9 first, then 0.
std::uint16_t digitUsage(char digit, std::uint16_t usageOfOne) {
    // '1' gives the start of the run and '0' its end: Digit0 is 30 + 9 = 39, Numpad0 is 89 + 9 =
    // 98.
    return static_cast<std::uint16_t>(digit == '0' ? usageOfOne + 9 : usageOfOne + (digit - '1'));
}

}  // namespace

std::uint16_t usageOfKeyCode(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return static_cast<std::uint16_t>(usageOfKeyA + (code[3] - 'A'));
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        return digitUsage(code[5], usageOfDigit1);
    }
    if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9') {
        return digitUsage(code[6], usageOfNumpad1);
    }
    // F1 gives 58 and F12 gives 58 + 12 - 1 = 69. F0, F13 and a name with a non-digit give 0 here
    // without reaching the table, so a table row named F plus one or two characters would not be
    // found.
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int number = 0;
        for (const char each : code.substr(1)) {
            if (each < '0' || each > '9') {
                return 0;
            }
            number = number * 10 + (each - '0');
        }
        return number >= 1 && number <= 12 ? static_cast<std::uint16_t>(usageOfF1 + number - 1) : 0;
    }
    for (const CodeRow& row : codeRows) {
        if (row.code == code) {
            return row.usage;
        }
    }
    return 0;
}
