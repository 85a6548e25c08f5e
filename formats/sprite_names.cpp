/*
 * Turns sprite numbers into frame names and reads names back into sprite, palette and name. A
 * frame name is first stripped of its folder, extension and frame number, in that order, and what
 * remains goes through the same stem parser that file names use. The stem parser consumes its text
 * from the front, and leftover text that is not a marked sprite name makes it return nothing.
 */
#include "formats/sprite_file_name.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "dos/rules/dos_names.h"
#include "formats/names_file.h"

namespace {

// Longer runs of digits are no sprite or palette number of any kind.
constexpr std::size_t maxDigits = 4;

// Longer than any picture format's extension (.aseprite): no extension.
constexpr std::size_t maxExtensionLength = 8;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isAsciiAlphanumeric(char c) { return isAsciiDigit(c) || (asciiUpper(c) >= 'A' && asciiUpper(c) <= 'Z'); }

// The number that opens `text` after the letter, and the rest of the text.
std::optional<int> takeNumber(std::string_view& text, char letter) {
    // The text is shortened only on success; after a failure the caller still holds all of it.
    if (text.empty() || asciiUpper(text[0]) != letter) {
        return std::nullopt;
    }
    std::size_t end = 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    // A letter without digits is refused, and so are five digits or more. The largest value is
    // thus 9999, which fits an int, so the conversion below needs no error check.
    if (end == 1 || end - 1 > maxDigits) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data() + 1, text.data() + end, value);
    text.remove_prefix(end);
    return value;
}

}  // namespace

std::string frameName(int sprite) {
    std::array<char, 8> name{};
    // Pads to three digits: 7 becomes S007.
    std::snprintf(name.data(), name.size(), "S%03d", sprite);
    return name.data();
}

std::optional<SpriteStem> parseFrameName(std::string_view name) {
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    // The extension has to go before the frame number, which is only recognised at the very end:
    // "S042P3 0.png" becomes "S042P3 0", then "S042P3". A dot followed by nothing, by more than
    // eight characters or by other signs stays, and the stem parser then judges it.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot + 1 < name.size() &&
                                                 name.size() - dot - 1 <= maxExtensionLength &&
                                                 std::all_of(name.begin() + dot + 1, name.end(), isAsciiAlphanumeric)) {
        name.remove_suffix(name.size() - dot);
    }
    // A sheet of several pictures names each frame "{title} {frame}" by default.
    if (const std::size_t space = name.rfind(' '); space != std::string_view::npos && space + 1 < name.size() &&
                                                   std::all_of(name.begin() + space + 1, name.end(), isAsciiDigit)) {
        name.remove_suffix(name.size() - space);
    }
    return parseSpriteStem(name);
}

std::optional<SpriteStem> parseSpriteStem(std::string_view stem) {
    SpriteStem parsed;
    const std::optional<int> sprite = takeNumber(stem, 'S');
    if (!sprite) {
        return std::nullopt;
    }
    parsed.sprite = *sprite;
    // Text after the sprite number must be a palette or the name mark. S120P3-knight-walk-1 leaves
    // "P3-knight-walk-1" here, then "-knight-walk-1"; S042X fails here.
    if (!stem.empty() && stem.front() != spriteNameMark) {
        parsed.palette = takeNumber(stem, 'P');
        if (!parsed.palette) {
            return std::nullopt;
        }
    }
    if (!stem.empty()) {
        // Also catches text straight after the palette digits, as in S042P3x.
        if (stem.front() != spriteNameMark || !isSpriteName(stem.substr(1))) {
            return std::nullopt;
        }
        parsed.name = stem.substr(1);
    }
    return parsed;
}
