#pragma once
// Checking pictures against the catalogue and a palette, and turning those
// that pass into sprite blocks: every picture is checked before anything is
// written, and every problem is kept for the report.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/game/palette_bank_file.h"
#include "formats/read_picture.h"
#include "sprites/catalogue.h"
#include "toolkit/import/colour_match.h"

// One picture to import: a file, or one frame of a sheet.
struct ImportSource {
    std::string label;  // names it in messages: S042P3.png, sheet.png frame S042
    int sprite = 0;
    int palette = 0;
    Picture picture;
    // The palette the source's own name gives, when another (--palette N) is
    // matched: a picture in the colours of its own is no repaint to suggest.
    std::optional<int> namedPalette = {};
};

struct SpriteChange {
    int sprite = 0;
    std::string label;                // the first source that gave it
    std::vector<std::uint8_t> block;  // the new planes, as the viewer reads them
    int changedPixels = 0;            // against the sprite data as it was
    ColourMoves moves;                // the file's colours taken as other entries' colours
    std::string warning;              // a line naming colours moved far; empty when none
};

struct ImportContext {
    const SpriteCatalogue* catalogue = nullptr;
    const PaletteBank* palettes = nullptr;
    std::span<const std::uint8_t> spriteData;  // as read: short reads as zeros
    std::optional<int> transparentIndex;
    ColourOptions colours;
};

// The sources an exact import refused only for their colours, by the option
// that would take them.
struct ColourHints {
    std::vector<std::string> nearest;     // --match nearest or dither
    std::vector<std::string> byIndex;     // --by-index too, were they exported before a palette change
    std::vector<std::string> ownPalette;  // in the palette their names give, over which --palette was asked
};

struct ImportPlan {
    std::map<int, SpriteChange> bySprite;  // every sprite named, changed or not
    std::vector<std::string> problems;
    std::size_t unlistedProblems = 0;  // problems the lines stand for beyond one each
    ColourHints hints;
};

// How many problems the lines list: "and 541 more colours" counts 541.
std::size_t problemCount(const ImportPlan& plan);

// The line that ends an exact import's refusal for colours, naming the
// option that would take the files; empty when none would.
std::string hintLine(const ColourHints& hints);

// One source checked on its own: its sprite's new block, or its problems.
struct CheckedSource {
    std::optional<SpriteChange> change;
    std::vector<std::string> problems;
    std::size_t unlistedProblems = 0;
    std::string label;  // for the hints: the source refused for its colours
    bool nearestWouldTake = false;
    bool byIndexWouldTake = false;
    bool inOwnPalette = false;  // refused in --palette N, but exactly its name's palette's colours
};

// Reads nothing but its arguments, so that several sources can be checked at once.
CheckedSource checkSource(const ImportSource& source, const ImportContext& context);

// Adds a checked source's sprite to the plan, or its problems. The same
// sprite may come more than once (exported in several palettes) as long as
// every copy that changes it gives the same pixels; a copy that gives the
// sprite as the data has it yields to one that changes it.
void addToPlan(ImportPlan& plan, CheckedSource&& checked);
void addToPlan(ImportPlan& plan, const ImportSource& source, const ImportContext& context);

// The sprites whose bytes differ from the data's, in sprite order.
std::vector<SpriteChange> changedSprites(const ImportPlan& plan);

// The data with each change's block in place; bytes no change covers are
// kept, past the catalogue's end too, and a short file is first padded with
// zeros as far as a change needs.
std::vector<std::uint8_t> withChanges(std::span<const std::uint8_t> data, const std::vector<SpriteChange>& changes,
                                      const SpriteCatalogue& catalogue);
