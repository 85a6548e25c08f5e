#pragma once
// Which sprites, palettes and picture format a command works on, from its arguments.

#include <string>
#include <string_view>
#include <vector>

#include "formats/image_formats.h"
#include "formats/names_file.h"

// The names file a command reads, and its name as messages give it.
struct GameNames {
    SpriteNames names;
    std::string file;  // empty when there was none to read
};

// The name of the names file that a game folder may hold.
inline constexpr std::string_view namesFileName = "names.txt";

// Far more than names and tags for every sprite: a longer file is no names file.
inline constexpr std::size_t largestNamesFileBytes = std::size_t{1} << 20;

// --names FILE when given; else names.txt in the game folder (in any case)
// when there is one; else no names. Throws ToolError naming the file, and
// the line for a fault in it.
GameNames readGameNames(const std::string& folder, const std::string& namesFile);

// "0-39,271,438,knight-walk,#fire": numbers, inclusive ranges, and the
// names and tags of `names`, in any order, overlaps allowed; the result is in
// number order without repeats. Empty text means every sprite. Throws
// UsageError for anything else or a number past 459.
std::vector<int> parseSpriteList(std::string_view text, const GameNames& names = {});

// The sprites as runs, and then their names where the names file gives
// them: "120-127,130 (knight-walk, knight-fall)"; a run given only in part is
// named sprite by sprite (knight-walk-2, knight-walk-3).
std::string namedSpriteRanges(const GameNames& names, const std::vector<int>& sprites);

// What is wrong with the name after a file's or frame's number
// (S042P3-edit.png): empty when there is none or it is the sprite's own, so
// that an editor's copy beside a sprite's file is not taken for it.
std::string givenNameProblem(const GameNames& names, int sprite, std::string_view given);

// How a listing names a sprite: "120 knight-walk-1", or the number alone.
std::string spriteLabel(const GameNames& names, int sprite);

// The same list in the order given, for an animation's frames: repeats
// kept, a range may run backwards ("120-127,126-121"), and a name gives its
// sprites in its own order. Empty text means every sprite. Throws
// UsageError as parseSpriteList does.
std::vector<int> parseSpriteSequence(std::string_view text, const GameNames& names = {});

// The inverse: sprites in number order as runs, "3-5,42".
std::string spriteRanges(const std::vector<int>& sprites);

// What is wrong with --palette's value, in the one wording every command
// uses: "'12' is not a palette number 0 to 9" (", or all" where `allOffered`);
// empty when it is a palette number, or "all" where offered.
std::string paletteValueProblem(std::string_view text, bool allOffered);

// One palette number 0-9. Throws UsageError.
int parsePaletteNumber(std::string_view text);

// Every palette, 0 to 9.
std::vector<int> allPalettes();

// "all" (every palette) or one palette number 0-9. Throws UsageError.
std::vector<int> parsePaletteChoice(std::string_view text);

// Throws UsageError when an option that was `given` asks of `format` what
// its row says it cannot do: "--scale is for png or ppm files, not bmp ones".
void refuseUnableFormat(const ImageFormat& format, std::string_view option, bool ImageFormatCan::*can, bool given);
