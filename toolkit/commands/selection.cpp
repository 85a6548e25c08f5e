/*
 * Turns the text of command options into checked sprite and palette numbers, and writes a sprite
 * list back as text. A value passes through one strict number reader, is held against its upper
 * bound, and is either returned or ends in a UsageError that names the option. The palette
 * functions share one check, so the wording of a refusal stays the same whichever of them is
 * called. Nothing is kept between calls.
 */
#include "toolkit/commands/selection.h"

#include <charconv>
#include <string>

#include "formats/palette_bank_file.h"
#include "sprites/catalogue.h"
#include "toolkit/game_files/tool_error.h"

// The texts here are built by appending, piece by piece: GCC 12 at -O3
// falsely takes a literal plus a string for an overlapping copy.

namespace {

// A plain decimal number, no sign, no blanks.
bool readNumber(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading minus by itself, so the first character is tested too. The test
    // of `stop` refuses "12x", and `error` refuses a number too large for an int.
    return !text.empty() && text.front() >= '0' && text.front() <= '9' && error == std::errc{} && stop == end;
}

int spriteNumber(std::string_view text, std::string_view item) {
    int value = 0;
    if (!readNumber(text, value)) {
        throw UsageError("--sprites: '" + std::string(item) + "' is not a sprite number or a range A-B");
    }
    // No lower bound is needed, as readNumber lets no minus sign through. The upper one keeps
    // parseSpriteList's index inside `chosen`.
    if (value > lastSpriteIndex) {
        throw UsageError("--sprites: " + std::string(text) + " is past the last sprite, " +
                         std::to_string(lastSpriteIndex));
    }
    return value;
}

std::vector<int> allNumbersBelow(int count) {
    std::vector<int> numbers;
    for (int n = 0; n < count; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

}  // namespace

std::vector<int> parseSpriteList(std::string_view text) {
    if (text.empty()) {
        return allNumbersBelow(spriteCount);
    }
    // One flag a sprite sorts the result and drops repeats: "5,3-4,4" gives 3, 4, 5.
    std::vector<bool> chosen(spriteCount, false);
    std::size_t start = 0;
    // `<=` gives a trailing comma its empty last item, which spriteNumber refuses: in "3," start
    // becomes 2, the text's size. Without a further comma, start ends one past the size and the
    // loop stops.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        const std::size_t dash = item.find('-');
        const int first = spriteNumber(item.substr(0, dash), item);
        // The split is at the first dash, so "1-2-3" fails on "2-3" and "-5" on the empty text
        // before its dash.
        const int last = dash == std::string_view::npos ? first : spriteNumber(item.substr(dash + 1), item);
        if (last < first) {
            throw UsageError("--sprites: the range " + std::string(item) + " runs backwards");
        }
        for (int n = first; n <= last; ++n) {
            chosen[static_cast<std::size_t>(n)] = true;
        }
        start = comma + 1;
    }
    std::vector<int> numbers;
    for (int n = 0; n < spriteCount; ++n) {
        if (chosen[static_cast<std::size_t>(n)]) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

std::string spriteRanges(const std::vector<int>& sprites) {
    std::string text;
    for (std::size_t i = 0; i < sprites.size();) {
        std::size_t end = i;
        // Stretches the run while the next number is one higher: 3, 4, 5, 42 becomes "3-5,42". An
        // empty list gives empty text, which parseSpriteList would read as every sprite.
        while (end + 1 < sprites.size() && sprites[end + 1] == sprites[end] + 1) {
            ++end;
        }
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(sprites[i]);
        if (end > i) {
            text += '-';
            text += std::to_string(sprites[end]);
        }
        i = end + 1;
    }
    return text;
}

std::string paletteValueProblem(std::string_view text, bool allOffered) {
    int value = 0;
    if ((allOffered && text == "all") || (readNumber(text, value) && value < paletteCount)) {
        return {};
    }
    std::string problem = "'";
    problem += text;
    problem += "' is not a palette number 0 to ";
    problem += std::to_string(paletteCount - 1);
    problem += allOffered ? ", or all" : "";
    return problem;
}

int parsePaletteNumber(std::string_view text) {
    if (const std::string problem = paletteValueProblem(text, false); !problem.empty()) {
        throw UsageError("--palette: " + problem);
    }
    int value = 0;
    // The result can be ignored: the check above has already read this same text as a number.
    readNumber(text, value);
    return value;
}

std::vector<int> allPalettes() { return allNumbersBelow(paletteCount); }

std::vector<int> parsePaletteChoice(std::string_view text) {
    if (const std::string problem = paletteValueProblem(text, true); !problem.empty()) {
        throw UsageError("--palette: " + problem);
    }
    return text == "all" ? allPalettes() : std::vector<int>{parsePaletteNumber(text)};
}

void refuseUnableFormat(const ImageFormat& format, std::string_view option, bool ImageFormatCan::*can, bool given) {
    // The member pointer picks the ability to test, and the same pointer lists the formats that
    // have it for the message.
    if (!given || format.can.*can) {
        return;
    }
    throw UsageError(std::string(option) + " is for " + imageFormatNamesThat(can) + " files, not " +
                     std::string(format.name) + " ones" +
                     (format.can.asTheViewer ? ", which are written as the viewer writes them" : ""));
}
