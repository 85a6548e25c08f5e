/*
 * Turns the names file into a SpriteNames and back, and answers questions about the result.
 * Reading goes line by line: readNamesText drops blanks and comments, readLine splits the rest
 * into a run, a name and tags, and the rules that span lines are checked before the line is kept.
 * The lookups then walk the kept lines in order and lean on those rules, so a SpriteNames filled
 * in some other way must keep them too: one name a sprite, and no name given twice.
 */
#include "formats/names_file.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "formats/format_error.h"

namespace {

constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view blanks = " \t";
constexpr char tagMark = '#';

// Plain comparisons do not depend on the locale, and they turn down the bytes of non-ASCII UTF-8
// characters whether char is signed or not.
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isNameCharacter(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '_' || c == '.'; }

// A plain decimal number, no sign, no blanks.
bool readNumber(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars alone would take "-5" and stop quietly at the x of "12x"; the digit test and
    // `stop == end` refuse both. A number too large for an int comes back as an error. Leading
    // zeros pass, so "007" is 7.
    return !text.empty() && isAsciiDigit(text.front()) && error == std::errc{} && stop == end;
}

// `item` is the whole word as the user wrote it and `text` just the number being read. For "12-x"
// the message therefore quotes '12-x', while a number past the end is shown by itself.
std::optional<int> spriteNumber(std::string_view text, std::string_view item, int lastSprite, std::string& problem) {
    int value = 0;
    if (!readNumber(text, value)) {
        problem.assign(1, '\'');
        problem += item;
        problem += "' is not a sprite number or a range A-B";
        return std::nullopt;
    }
    if (value > lastSprite) {
        problem = text;
        problem += " is past the last sprite, ";
        problem += std::to_string(lastSprite);
        return std::nullopt;
    }
    return value;
}

bool isWord(std::string_view text) {
    return !text.empty() && text.size() <= longestSpriteName && std::all_of(text.begin(), text.end(), isNameCharacter);
}

// Built by appending: GCC 12 at -O3 falsely takes a literal plus a string for an overlapping copy.
std::string quoted(std::string_view text) {
    std::string quote(1, '\'');
    quote += text;
    quote += '\'';
    return quote;
}

[[noreturn]] void badLine(int line, const std::string& what) {
    throw FormatError("line " + std::to_string(line) + ": " + what);
}

// Both ends count: 120-127 is 8 sprites.
int runLength(const SpriteRun& run) { return run.last - run.first + 1; }

std::string placeName(const std::string& name, int place) { return name + spriteNameMark + std::to_string(place); }

// The names a line gives: its run's, and each sprite's when there are several.
std::vector<std::string> namesGiven(const NamesLine& line) {
    std::vector<std::string> given{line.name};
    for (int place = 1; runLength(line.run) > 1 && place <= runLength(line.run); ++place) {
        given.push_back(placeName(line.name, place));
    }
    return given;
}

// The text must hold at least one character that is not a blank, which readNamesText sees to by
// skipping empty lines; the message at the end counts on it. The first word has to be the run,
// while the name and the tags may follow in either order.
NamesLine readLine(std::string_view text, int number, int lastSprite) {
    NamesLine line;
    line.line = number;
    std::size_t start = text.find_first_not_of(blanks);
    bool first = true;
    while (start != std::string_view::npos) {
        // find_first_of gives npos for the last word, and min turns that into the end of the text.
        const std::size_t end = std::min(text.find_first_of(blanks, start), text.size());
        const std::string_view word = text.substr(start, end - start);
        start = text.find_first_not_of(blanks, end);
        if (first) {
            std::string problem;
            const std::optional<SpriteRun> run = parseSpriteRun(word, lastSprite, problem);
            if (!run) {
                badLine(number, problem);
            }
            line.run = *run;
            first = false;
        } else if (word.front() == tagMark) {
            const std::string_view tag = word.substr(1);
            // A lone # leaves an empty tag, which isWord refuses.
            if (!isWord(tag)) {
                badLine(number, quoted(word) + " is not a tag: # and up to " + std::to_string(longestSpriteName) +
                                    " letters, digits, - _ or . (a comment is a line of its own)");
            }
            // A tag repeated on its line is dropped rather than refused, and so does not count
            // towards the limit below.
            if (std::find(line.tags.begin(), line.tags.end(), tag) == line.tags.end()) {
                line.tags.emplace_back(tag);
            }
            if (line.tags.size() > mostTagsOnALine) {
                badLine(number, "more than " + std::to_string(mostTagsOnALine) + " tags");
            }
        } else if (!line.name.empty()) {
            badLine(number, quoted(word) + " after the name " + quoted(line.name) +
                                ": a line gives one name, and tags start with #");
        } else if (!isSpriteName(word)) {
            badLine(number, quoted(word) + " is not a name: a letter, then up to " +
                                std::to_string(longestSpriteName - 1) + " letters, digits, - _ or .");
        } else {
            line.name = word;
        }
    }
    if (line.name.empty() && line.tags.empty()) {
        badLine(number, quoted(text.substr(text.find_first_not_of(blanks))) + " gives neither a name nor a tag");
    }
    return line;
}

// A sprite's named line, or null.
const NamesLine* namingLine(const SpriteNames& names, int sprite) {
    for (const NamesLine& line : names.lines) {
        if (!line.name.empty() && line.run.first <= sprite && sprite <= line.run.last) {
            return &line;
        }
    }
    return nullptr;
}

void addRun(std::vector<int>& sprites, const SpriteRun& run) {
    for (int sprite = run.first; sprite <= run.last; ++sprite) {
        sprites.push_back(sprite);
    }
}

}  // namespace

bool isSpriteName(std::string_view text) { return isWord(text) && isAsciiLetter(text.front()); }

// Splits at the first dash. "-5" has nothing before it and fails as a number; "3-9-12" fails
// because "9-12" is not one. "5-5" passes as a run of one sprite. `problem` is written on failure
// and otherwise left as it was.
std::optional<SpriteRun> parseSpriteRun(std::string_view text, int lastSprite, std::string& problem) {
    const std::size_t dash = text.find('-');
    const std::optional<int> first = spriteNumber(text.substr(0, dash), text, lastSprite, problem);
    if (!first) {
        return std::nullopt;
    }
    const std::optional<int> last =
        dash == std::string_view::npos ? first : spriteNumber(text.substr(dash + 1), text, lastSprite, problem);
    if (!last) {
        return std::nullopt;
    }
    if (*last < *first) {
        problem = "the range ";
        problem += text;
        problem += " runs backwards";
        return std::nullopt;
    }
    return SpriteRun{*first, *last};
}

// `lastSprite` must not be negative, as it sizes the table of named sprites. The first line that
// breaks a rule ends the reading with an exception, so no half-read list is returned.
SpriteNames readNamesText(std::string_view text, int lastSprite) {
    if (text.starts_with(utf8ByteOrderMark)) {
        text.remove_prefix(utf8ByteOrderMark.size());
    }
    SpriteNames names;
    std::map<std::string, int, std::less<>> givenOn;  // each name given, and its line
    std::set<std::string, std::less<>> tags;
    // Indexed by sprite number, holding the line that names it. 0 can mean unnamed because lines
    // count from 1.
    std::vector<int> namedOn(static_cast<std::size_t>(lastSprite) + 1, 0);
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counts blank and comment lines too, so that messages give the number an editor shows.
        ++number;
        // Applies to comments as well, and comes before the CR is cut off, which therefore counts
        // as a byte.
        if (line.size() > longestNamesLine) {
            badLine(number, "longer than " + std::to_string(longestNamesLine) + " bytes");
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::size_t content = line.find_first_not_of(blanks);
        // A # can only open a comment here, since a line that gives tags must begin with its run.
        if (content == std::string_view::npos || line[content] == tagMark) {
            continue;
        }
        if (names.lines.size() == mostNamesLines) {
            badLine(number, "more than " + std::to_string(mostNamesLines) + " lines of names and tags");
        }
        NamesLine read = readLine(line, number, lastSprite);
        tags.insert(read.tags.begin(), read.tags.end());
        if (tags.size() > mostDifferentTags) {
            badLine(number, "more than " + std::to_string(mostDifferentTags) + " different tags in the file");
        }
        if (!read.name.empty()) {
            // Coming before namesGiven, this also bounds the work there: named runs never overlap,
            // so the names with a place number no more than the sprites.
            for (int sprite = read.run.first; sprite <= read.run.last; ++sprite) {
                if (const int other = namedOn[static_cast<std::size_t>(sprite)]; other != 0) {
                    badLine(number, "sprite " + std::to_string(sprite) + " is named on line " + std::to_string(other) +
                                        " already; a sprite has one name, and tags for the rest");
                }
            }
            // Catches clashes between a plain name and one made from a run. After "5 knight-2",
            // the line "10-12 knight" is refused because it would give knight-2 to sprite 11.
            for (const std::string& name : namesGiven(read)) {
                if (const auto known = givenOn.find(name); known != givenOn.end()) {
                    badLine(number, "the name " + quoted(name) + " is given on line " + std::to_string(known->second) +
                                        " already");
                }
            }
            for (const std::string& name : namesGiven(read)) {
                givenOn.emplace(name, number);
            }
            // fill stops before its end iterator, hence the + 1 for the run's last sprite. Lines
            // with tags only never get here, which is why they may overlap freely.
            std::fill(namedOn.begin() + read.run.first, namedOn.begin() + read.run.last + 1, number);
        }
        names.lines.push_back(std::move(read));
    }
    return names;
}

// Comments and blank lines are not kept, so reading the text back numbers the lines anew from 1.
// The range is written with spriteNameMark but parseSpriteRun splits at a literal '-', so the two
// must stay the same character.
std::string namesText(const SpriteNames& names) {
    std::string text;
    for (const NamesLine& line : names.lines) {
        text += std::to_string(line.run.first);
        if (line.run.last != line.run.first) {
            text += spriteNameMark;
            text += std::to_string(line.run.last);
        }
        if (!line.name.empty()) {
            text += ' ';
            text += line.name;
        }
        for (const std::string& tag : line.tags) {
            text += ' ';
            text += tagMark;
            text += tag;
        }
        text += '\n';
    }
    return text;
}

std::string spriteName(const SpriteNames& names, int sprite) {
    const NamesLine* line = namingLine(names, sprite);
    if (line == nullptr) {
        return {};
    }
    // For 120-127 knight-walk, sprite 122 has place 122 - 120 + 1 = 3 and is called knight-walk-3.
    return runLength(line->run) == 1 ? line->name : placeName(line->name, sprite - line->run.first + 1);
}

std::vector<std::string> spriteTags(const SpriteNames& names, int sprite) {
    std::vector<std::string> tags;
    // The views point at the strings inside `names`, not at the copies in `tags`, which move when
    // that vector grows.
    std::set<std::string_view> seen;
    for (const NamesLine& line : names.lines) {
        if (line.run.first <= sprite && sprite <= line.run.last) {
            for (const std::string& tag : line.tags) {
                if (seen.insert(tag).second) {
                    tags.push_back(tag);
                }
            }
        }
    }
    return tags;
}

std::optional<std::vector<int>> spritesCalled(const SpriteNames& names, std::string_view word) {
    std::vector<int> sprites;
    if (word.starts_with(tagMark)) {
        // Marked rather than gathered, as many lines may tag the same sprites.
        std::vector<bool> tagged;
        for (const NamesLine& line : names.lines) {
            if (std::find(line.tags.begin(), line.tags.end(), word.substr(1)) != line.tags.end()) {
                // Grows to the highest sprite tagged so far and never shrinks, because the lines
                // may come in any order.
                tagged.resize(std::max(tagged.size(), static_cast<std::size_t>(line.run.last) + 1));
                std::fill(tagged.begin() + line.run.first, tagged.begin() + line.run.last + 1, true);
            }
        }
        for (std::size_t sprite = 0; sprite < tagged.size(); ++sprite) {
            if (tagged[sprite]) {
                sprites.push_back(static_cast<int>(sprite));
            }
        }
        // No line has an empty run, so an empty list means that the tag is unknown.
        return sprites.empty() ? std::nullopt : std::optional(std::move(sprites));
    }
    for (const NamesLine& line : names.lines) {
        if (line.name.empty()) {
            continue;
        }
        // A run's own name stands for the whole run, and one with a place for a single sprite. As
        // no name is given twice, the first match is the only one.
        if (line.name == word) {
            addRun(sprites, line.run);
            return sprites;
        }
        // knight-walk-3: one sprite of a run.
        for (int place = 1; runLength(line.run) > 1 && place <= runLength(line.run); ++place) {
            // The prefix test spares building a string for each place of a run that cannot match.
            // For knight-walk-3 in 120-127 the sprite is 120 + 3 - 1 = 122.
            if (word.starts_with(line.name) && placeName(line.name, place) == word) {
                return std::vector<int>{line.run.first + place - 1};
            }
        }
    }
    return std::nullopt;
}
