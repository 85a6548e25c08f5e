/*
 * Builds and recognises dump names from one template, so both agree on length and fixed letters.
 */
#include "formats/game/dump_file_name.h"

#include "dos/rules/dos_names.h"

namespace {

// The recogniser goes by the stars and the builder by the positions below, so a change here must
// move those too.
constexpr std::string_view dumpFileNameTemplate = "S***P*.bmp";
constexpr char digitMark = '*';
constexpr int paletteDigitAt = 5;  // counted from 0
constexpr int hundredsDigitAt = 1;
constexpr int tensDigitAt = 2;
constexpr int unitsDigitAt = 3;

// Each number is a single digit within the argument ranges; its decimal text
// without the sign blank starts with that digit.
char leadingDigit(int number) { return std::to_string(number).front(); }

}  // namespace

std::string makeDumpFileName(std::int16_t palette, std::int16_t sprite) {
    std::string name(dumpFileNameTemplate);
    name[paletteDigitAt] = leadingDigit(palette);
    // Sprite 142 gives 142 / 100 = 1, then 42 / 10 = 4, then 2. Sprites below 100 get leading
    // zeros, as 0 still yields a digit.
    name[hundredsDigitAt] = leadingDigit(sprite / 100);
    name[tensDigitAt] = leadingDigit(sprite % 100 / 10);
    name[unitsDigitAt] = leadingDigit(sprite % 10);
    return name;
}

bool isDumpFileName(std::string_view name) {
    if (name.size() != dumpFileNameTemplate.size()) {
        return false;
    }
    for (std::size_t at = 0; at < name.size(); ++at) {
        const char wanted = dumpFileNameTemplate[at];
        const bool fits =
            wanted == digitMark ? name[at] >= '0' && name[at] <= '9' : asciiUpper(name[at]) == asciiUpper(wanted);
        if (!fits) {
            return false;
        }
    }
    return true;
}
