/*
 * Reads sprite and palette numbers and the picture format out of file and frame names. takeNumber
 * removes a letter and its digits from the front of the text, so the parsers call it in turn and
 * accept a name only when nothing is left over. Numbers are not checked against the catalogue or
 * the palettes here.
 */
#include "toolkit/sprite_file_name.h"

#include <charconv>

#include "dos/rules/dos_names.h"

namespace {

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
    // The letter counts in `end`, so 1 means no digits. S0042 passes and S00042 does not; the
    // limit also keeps the value well inside an int, which is why the conversion below needs no
    // overflow check.
    if (end == 1 || end - 1 > maxDigits) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data() + 1, text.data() + end, value);
    text.remove_prefix(end);
    return value;
}

}  // namespace

std::optional<int> parseSpriteName(std::string_view name) {
    const std::optional<int> sprite = takeNumber(name, 'S');
    // S042P3 still has P3 left here, so it is no frame name.
    return name.empty() ? sprite : std::nullopt;
}

std::optional<PictureFormat> pictureFormatOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? "" : fileName.substr(dot);
    if (sameNameIgnoringCase(extension, ".png")) {
        return PictureFormat::png;
    }
    if (sameNameIgnoringCase(extension, ".bmp")) {
        return PictureFormat::bmp;
    }
    return std::nullopt;
}

std::optional<SpriteFileName> parseSpriteFileName(std::string_view fileName) {
    const std::optional<PictureFormat> format = pictureFormatOf(fileName);
    if (!format) {
        return std::nullopt;
    }
    SpriteFileName parsed;
    parsed.format = *format;
    std::string_view stem = fileName.substr(0, fileName.rfind('.'));
    const std::optional<int> sprite = takeNumber(stem, 'S');
    if (!sprite) {
        return std::nullopt;
    }
    parsed.sprite = *sprite;
    // S042P3 leaves P3 and gives palette 3; S042 leaves nothing and the palette stays unset. S042P
    // and S042P3x are both refused.
    if (!stem.empty()) {
        parsed.palette = takeNumber(stem, 'P');
        if (!parsed.palette || !stem.empty()) {
            return std::nullopt;
        }
    }
    return parsed;
}
