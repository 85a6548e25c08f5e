/*
 * Turns the text of command options into sprite and palette numbers, and sprite numbers back into
 * text for messages. Sprite lists are cut at commas and each item goes through spritesOfItem,
 * whether the caller wants a sorted set or a sequence in the order given. The GameNames from
 * readGameNames serves both directions, and its empty file member marks that no names file was
 * read, which changes the wording of errors. Bad option values end in UsageError, a malformed
 * names file in ToolError.
 */
#include "toolkit/commands/selection.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "dos/rules/dos_names.h"
#include "formats/format_error.h"
#include "formats/game/palette_bank_file.h"
#include "sprites/catalogue.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

// The texts here are built by appending, piece by piece: GCC 12 at -O3
// falsely takes a literal plus a string for an overlapping copy.

namespace {

// A plain decimal number, no sign, no blanks.
bool readNumber(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading minus by itself, so the first character must be a digit; stop ==
    // end refuses trailing text such as "12a", and a number too big for int comes back as an
    // error. In the "12a" case value is already 12, so callers may use it only after true.
    return !text.empty() && text.front() >= '0' && text.front() <= '9' && error == std::errc{} && stop == end;
}

// The sprites one item of the list stands for: a number or a run, or a name or tag.
std::vector<int> spritesOfItem(std::string_view item, const GameNames& names) {
    std::vector<int> sprites;
    // A name starts with a letter and a tag with #; all else is read as numbers.
    const char lead = item.empty() ? ' ' : asciiUpper(item.front());
    // An empty item has the blank as its lead and goes to the number reader. Past the number
    // branch the item therefore has at least one character, which the item.front() in the error
    // text relies on.
    const bool word = (lead >= 'A' && lead <= 'Z') || lead == '#';
    if (!word) {
        std::string problem;
        const std::optional<SpriteRun> run = parseSpriteRun(item, lastSpriteIndex, problem);
        if (!run) {
            throw UsageError("--sprites: " + problem);
        }
        // Both ends count: "5-7" gives 5, 6 and 7.
        for (int n = run->first; n <= run->last; ++n) {
            sprites.push_back(n);
        }
        return sprites;
    }
    if (std::optional<std::vector<int>> called = spritesCalled(names.names, item)) {
        return std::move(*called);
    }
    std::string problem = "--sprites: '";
    problem += item;
    if (names.file.empty()) {
        problem += "' is not a sprite number or a range A-B, and no names file was read (";
        problem += namesFileName;
        problem += " in the game folder, or --names FILE)";
    } else {
        problem += "' is not a sprite number, a range A-B, or a name or #tag in ";
        problem += names.file;
        // A tag given without its mark is the likely slip.
        std::string tag(1, '#');
        tag += item;
        if (item.front() != '#' && spritesCalled(names.names, tag)) {
            problem += ", where #";
            problem += item;
            problem += " is a tag";
        }
    }
    throw UsageError(problem);
}

// A run written backwards, "127-120", as its forward run and true; anything
// else as it is and false.
std::pair<std::string, bool> forwardRun(std::string_view item) {
    const std::size_t dash = item.find('-');
    int first = 0;
    int last = 0;
    // For "127-120", first is 127 and last is 120, so the result is "120-127" and true. A run of
    // one, "120-120", stays as it is, and so does a name with a dash such as "knight-walk", whose
    // parts are not numbers.
    if (dash == std::string_view::npos || !readNumber(item.substr(0, dash), first) ||
        !readNumber(item.substr(dash + 1), last) || last >= first) {
        return {std::string(item), false};
    }
    std::string run(item.substr(dash + 1));
    run += '-';
    run += item.substr(0, dash);
    return {run, true};
}

std::vector<int> allNumbersBelow(int count) {
    std::vector<int> numbers;
    for (int n = 0; n < count; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

}  // namespace

GameNames readGameNames(const std::string& folder, const std::string& namesFile) {
    // A file given by name is used as it stands, without the search in the game folder. Only a
    // failed search yields empty names, so a missing file that was asked for does not pass
    // silently as no names.
    std::optional<fs::path> path = namesFile.empty() ? findInFolder(folder, namesFileName) : fs::path(namesFile);
    if (!path) {
        return {};
    }
    const std::vector<std::uint8_t> bytes = readWholeFile(*path, largestNamesFileBytes);
    try {
        return {readNamesText({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, lastSpriteIndex),
                path->string()};
    } catch (const FormatError& error) {
        // The format error does not know which file it came from, so the path is put in front
        // here. Errors of reading the file itself arise before the try and pass through unchanged.
        throw ToolError(path->string() + " " + error.what());
    }
}

std::vector<int> parseSpriteList(std::string_view text, const GameNames& names) {
    if (text.empty()) {
        return allNumbersBelow(spriteCount);
    }
    // Marking sprites and then reading the marks in order both sorts and removes repeats: "5,3-6"
    // gives 3, 4, 5, 6. The marks are indexed by sprite number, so spritesOfItem must return
    // numbers below spriteCount.
    std::vector<bool> chosen(spriteCount, false);
    std::size_t start = 0;
    // The <= lets a trailing comma count as an empty last item: in "3," the second turn starts at
    // 2, the text's size, and reads "". Without a comma left, start becomes size + 1 and the loop
    // ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        for (const int n : spritesOfItem(text.substr(start, comma - start), names)) {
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

std::vector<int> parseSpriteSequence(std::string_view text, const GameNames& names) {
    if (text.empty()) {
        return allNumbersBelow(spriteCount);
    }
    std::vector<int> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        // Item parsing knows forward runs only, so a backward one is turned round, parsed and
        // reversed again: "120-122,121-120" gives 120, 121, 122, 121, 120.
        const auto [item, backwards] = forwardRun(text.substr(start, comma - start));
        std::vector<int> sprites = spritesOfItem(item, names);
        if (backwards) {
            std::reverse(sprites.begin(), sprites.end());
        }
        numbers.insert(numbers.end(), sprites.begin(), sprites.end());
        start = comma + 1;
    }
    return numbers;
}

std::string spriteRanges(const std::vector<int>& sprites) {
    std::string text;
    for (std::size_t i = 0; i < sprites.size();) {
        std::size_t end = i;
        // Extends the run while the next number is exactly one higher. For 7, 8, 12 the end moves
        // to the 8 and "7-8" is written, then i lands on 12, giving "7-8,12". Unsorted input is
        // not reordered, it only breaks into more runs.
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

std::string namedSpriteRanges(const GameNames& names, const std::vector<int>& sprites) {
    const auto given = [&sprites](int sprite) {
        return std::find(sprites.begin(), sprites.end(), sprite) != sprites.end();
    };
    std::vector<std::pair<int, std::string>> named;  // by the first sprite each stands for
    for (const NamesLine& line : names.names.lines) {
        // A line whose sprites were all given adds its name once; otherwise the second loop adds
        // the own name of each sprite that was given. Lines without a name add nothing.
        bool whole = !line.name.empty();
        for (int sprite = line.run.first; whole && sprite <= line.run.last; ++sprite) {
            whole = given(sprite);
        }
        if (whole) {
            named.emplace_back(line.run.first, line.name);
        }
        for (int sprite = line.run.first; !whole && !line.name.empty() && sprite <= line.run.last; ++sprite) {
            if (given(sprite)) {
                named.emplace_back(sprite, spriteName(names.names, sprite));
            }
        }
    }
    // Orders the names by first sprite, as the number runs are, and not by their place in the
    // names file.
    std::sort(named.begin(), named.end());
    std::string text = spriteRanges(sprites);
    for (std::size_t i = 0; i < named.size(); ++i) {
        text += i == 0 ? " (" : ", ";
        text += named[i].second;
    }
    text += named.empty() ? "" : ")";
    return text;
}

std::string givenNameProblem(const GameNames& names, int sprite, std::string_view given) {
    const std::string own = spriteName(names.names, sprite);
    // Without a names file the sprite's own name is empty, so a name that was given is reported,
    // with the hint on how to supply a file.
    if (given.empty() || given == own) {
        return {};
    }
    std::string problem = "the name '";
    problem += given;
    problem += "' is not sprite ";
    problem += std::to_string(sprite);
    problem += "'s: ";
    if (names.file.empty()) {
        problem += "no names file was read (";
        problem += namesFileName;
        problem += " in the game folder, or --names FILE)";
    } else {
        problem += names.file;
        problem += own.empty() ? " gives it none" : " calls it " + own;
    }
    return problem;
}

std::string spriteLabel(const GameNames& names, int sprite) {
    std::string label = std::to_string(sprite);
    if (const std::string name = spriteName(names.names, sprite); !name.empty()) {
        label += ' ';
        label += name;
    }
    return label;
}

std::string paletteValueProblem(std::string_view text, bool allOffered) {
    int value = 0;
    // readNumber refuses signs, so only the upper bound needs a test. "all" passes only where it
    // is offered; elsewhere it is reported like any other wrong word.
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
    // The result can be ignored: with "all" not offered, the check above lets through only text
    // that readNumber accepts.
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
    // The member pointer picks which ability to look up, so one function serves every option. An
    // option left out is no error, whatever the format can do.
    if (!given || format.can.*can) {
        return;
    }
    throw UsageError(std::string(option) + " is for " + imageFormatNamesThat(can) + " files, not " +
                     std::string(format.name) + " ones" +
                     (format.can.asTheViewer ? ", which are written as the viewer writes them" : ""));
}
