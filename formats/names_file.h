#pragma once
// The names file (names.txt), which a community writes and shares: a line
// for a sprite or a run of them, with a name, tags, or both.
//
//   # the knight
//   120-127 knight-walk #knight #walk
//   128 knight-fall #knight
//   200-215 #fire
//
// A line that starts with # (after any blanks) is a comment; blank lines are
// passed over; CR LF line ends and a UTF-8 byte order mark are taken as an
// editor writes them. A sprite has at most one name, so two named lines may
// not share a sprite, and a name, or a name a run gives one of its sprites
// (knight-walk-3), is given once only; tags gather any sprites, overlapping
// as they like. Names are matched exactly, case and all. The text comes from
// memory, so a file and a mod's manifest share this one reader.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One sprite or an inclusive run of them.
struct SpriteRun {
    int first = 0;
    int last = 0;
};

// "42" or "120-127", each number 0 to `lastSprite`; nothing otherwise, with
// the reason in `problem` in the one wording that --sprites and the names
// file share: "'x' is not a sprite number or a range A-B", "460 is past the
// last sprite, 459", "the range 9-3 runs backwards".
std::optional<SpriteRun> parseSpriteRun(std::string_view text, int lastSprite, std::string& problem);

// A name is a letter, then letters, digits and - _ . (so that it is never a
// number or a range, and sits in a file name as it is); a tag is # and such
// characters, a digit first allowed. Longer ones are refused.
inline constexpr std::size_t longestSpriteName = 64;
bool isSpriteName(std::string_view text);

// Between a run's name and a sprite's place in it (knight-walk-3), and
// between a file name's number and the sprite's name (S120P3-knight-walk-1).
inline constexpr char spriteNameMark = '-';

// Longer lines are refused rather than quoted whole.
inline constexpr std::size_t longestNamesLine = 1024;

// Far more than names and tags for each of the 460 sprites want; a file past
// them is refused, so that no listing of a hostile file grows without end.
inline constexpr std::size_t mostNamesLines = 2048;  // lines of names and tags, not comments
inline constexpr std::size_t mostTagsOnALine = 16;
inline constexpr std::size_t mostDifferentTags = 256;

struct NamesLine {
    SpriteRun run;
    std::string name;               // empty on a line of tags only
    std::vector<std::string> tags;  // without their '#', in the order given
    int line = 0;                   // from 1
};

struct SpriteNames {
    std::vector<NamesLine> lines;  // in the order of the file
};

// Throws FormatError "line 3: reason"; the caller adds the file's name.
SpriteNames readNamesText(std::string_view text, int lastSprite);

// The text that readNamesText reads back as `names` (without comments).
std::string namesText(const SpriteNames& names);

// What `names` calls one sprite: the name of its run, and for a run of more
// than one its place there from 1 (knight-walk-1 is sprite 120); empty when
// no line names it.
std::string spriteName(const SpriteNames& names, int sprite);

// Its tags, without '#', each once, in the order the file first gives them.
std::vector<std::string> spriteTags(const SpriteNames& names, int sprite);

// The sprites a word stands for, in number order without repeats: a run's
// name, one sprite's name (knight-walk-3), or #tag; nothing when `names`
// has no such name or tag.
std::optional<std::vector<int>> spritesCalled(const SpriteNames& names, std::string_view word);
