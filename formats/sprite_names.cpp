#include "formats/sprite_file_name.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "dos/rules/dos_names.h"

namespace {

constexpr std::string_view dumpFileNameTemplate = "S***P*.bmp";
constexpr int paletteDigitAt = 5;   // counted from 0
constexpr int hundredsDigitAt = 1;
constexpr int tensDigitAt = 2;
constexpr int unitsDigitAt = 3;

// Each number is a single digit within the argument ranges; its decimal text
// without the sign blank starts with that digit.
char leadingDigit(int number) { return std::to_string(number).front(); }

// Longer runs of digits are no sprite or palette number of any kind.
constexpr std::size_t maxDigits = 4;

// The number that opens `text` after the letter, and the rest of the text.
std::optional<int> takeNumber(std::string_view& text, char letter) {
    if (text.empty() || asciiUpper(text[0]) != letter) {
        return std::nullopt;
    }
    std::size_t end = 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    if (end == 1 || end - 1 > maxDigits) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data() + 1, text.data() + end, value);
    text.remove_prefix(end);
    return value;
}

}  // namespace

std::string makeDumpFileName(std::int16_t palette, std::int16_t sprite) {
    std::string name(dumpFileNameTemplate);
    name[paletteDigitAt] = leadingDigit(palette);
    name[hundredsDigitAt] = leadingDigit(sprite / 100);
    name[tensDigitAt] = leadingDigit(sprite % 100 / 10);
    name[unitsDigitAt] = leadingDigit(sprite % 10);
    return name;
}

std::string frameName(int sprite) {
    std::array<char, 8> name{};
    std::snprintf(name.data(), name.size(), "S%03d", sprite);
    return name.data();
}

std::optional<int> parseSpriteName(std::string_view name) {
    const std::optional<int> sprite = takeNumber(name, 'S');
    return name.empty() ? sprite : std::nullopt;
}

std::optional<SpriteStem> parseSpriteStem(std::string_view stem) {
    SpriteStem parsed;
    const std::optional<int> sprite = takeNumber(stem, 'S');
    if (!sprite) {
        return std::nullopt;
    }
    parsed.sprite = *sprite;
    if (!stem.empty()) {
        parsed.palette = takeNumber(stem, 'P');
        if (!parsed.palette || !stem.empty()) {
            return std::nullopt;
        }
    }
    return parsed;
}
