#pragma once
// From a picture's pixels to a sprite's colour numbers 0-15. Editors renumber
// and trim indexed palettes, so a file's indices are trusted only when its
// palette opens with the target palette's 16 colours in order (or when asked
// to, --by-index); otherwise every pixel's colour is looked up among the
// palette's 16: the same colour only (exact), else the least CIE76 ΔE
// (nearest), or that with the error spread to the pixels not yet taken
// (dither, Floyd-Steinberg).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game/palette_bank_file.h"
#include "formats/read_picture.h"

enum class ColourMatch { exact, nearest, dither };

// --match's names, in the order the help gives them.
struct ColourMatchName {
    const char* name;
    ColourMatch match;
};
inline constexpr ColourMatchName colourMatchNames[] = {
    {"exact", ColourMatch::exact}, {"nearest", ColourMatch::nearest}, {"dither", ColourMatch::dither}};

// A colour moved farther than this from every entry is named in a warning: a
// difference anyone sees at a glance, well past the rounding of an editor's
// save or a resize's soft edge between two near entries.
inline constexpr double defaultMaxDifference = 10.0;

// How an import takes a picture's colours, the same for import and watch.
struct ColourOptions {
    ColourMatch match = ColourMatch::exact;
    bool byIndex = false;  // an indexed file's numbers as they are, whatever its palette
    double maxDifference = defaultMaxDifference;
};

struct ColourTarget {
    const PaletteRecord* palette = nullptr;
    int paletteNumber = 0;
    std::optional<int> transparentIndex;  // what a fully transparent pixel stands for
    ColourOptions options;
    // The sprite's colour numbers as they are, one per pixel, or empty: where
    // a colour fits several entries alike, a pixel keeps its own.
    std::span<const std::uint8_t> current;
};

// A file's colour taken as an entry of another colour.
struct ColourMove {
    Colour from;
    int entry = 0;
    Colour to;
    double deltaE = 0;
};

struct ColourMoves {
    int colours = 0;                     // distinct colours of the file moved
    std::optional<ColourMove> farthest;  // the first of the largest ΔE, top row first
};

struct MatchedColours {
    std::vector<std::uint8_t> indices;  // one per pixel, top row first
    std::vector<std::string> problems;  // each a whole line naming the file; empty when matched
    std::size_t unlistedProblems = 0;   // problems the lines stand for beyond one each ("and 541 more")
    ColourMoves moves;
    std::string warning;            // a line naming colours past the limit; empty when none
    bool nearestWouldTake = false;  // refused in exact mode only for colours not in the palette
    bool byIndexWouldTake = false;  // ... and an indexed file of 16 colours, numbers 0-15
};

// True when the file's palette opens with the target's 16 colours, entry for entry.
bool keepsPaletteOrder(const Picture& picture, const PaletteRecord& palette);

MatchedColours matchColours(const Picture& picture, const ColourTarget& target, std::string_view fileLabel);

// "3 colours moved, the farthest #EA942A → entry 7 #E9932B, ΔE 0.9"; empty when none moved.
std::string movesText(const ColourMoves& moves);
