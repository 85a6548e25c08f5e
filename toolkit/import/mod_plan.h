#pragma once
// How a mod goes onto a copy of the game, or comes off it, by the three-way
// rule: a sprite (or palette colour) that is the mod's "from" side is
// changed to its "to" side, one that already is the "to" side is left, and
// any other is refused. On, "from" is the base and "to" the mod's version;
// off, the other way round. Nothing here reads or writes a file, so the
// commands, the viewer and the page share it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/game/palette_bank_file.h"
#include "formats/mod_file.h"
#include "sprites/catalogue.h"

// The game's data as far as a mod touches it.
struct GameState {
    std::vector<std::uint8_t> spriteData;  // may be short: missing bytes read as 0
    PaletteBank palettes{};
};

enum class ModWay { on, off };

// 'Big hats': a mod's title as every message quotes it, a stranger's bytes
// made printable, so that a title can neither add a line nor speak to the terminal.
std::string quotedTitle(const Mod& mod);

// The colour numbers of a sprite in the data.
std::vector<std::uint8_t> spritePixelsOf(std::span<const std::uint8_t> data, const SpriteCatalogue& catalogue,
                                         int sprite);

struct PlannedSprite {
    int sprite = 0;
    std::vector<std::uint8_t> pixels;  // what it becomes
    int changedPixels = 0;
    std::vector<std::uint8_t> was;  // what it is
};

struct PlannedColour {
    int palette = 0;
    int entry = 0;
    Colour was;
    Colour colour;
};

// Where a sprite or colour is neither side of the mod, with what it is.
struct ModMismatch {
    std::string what;  // "sprite 42", "palette 3 entry 5"
    int sprite = -1;   // the sprite, or -1 for a colour
};

struct ModPlan {
    std::vector<PlannedSprite> sprites;  // to change, by number
    std::vector<PlannedColour> colours;  // to change, by palette and entry
    std::vector<int> spritesLeft;        // already as the mod leaves them
    int coloursLeft = 0;
    std::vector<ModMismatch> mismatches;  // refused unless `over`
    std::vector<int> spritesWithoutBase;  // off: no copy of the base to put back

    bool refused() const { return !mismatches.empty() || !spritesWithoutBase.empty(); }
    bool changesNothing() const { return sprites.empty() && colours.empty(); }
};

// Taking a mod off needs the base's pixels, which the mod has only as a
// hash: earlier copies of the sprite data (the .orig file, the history's
// kept files) are searched for a sprite with that hash.
// With `over`, a mismatch on the way on is changed all the same: the mod wins.
ModPlan planMod(const GameState& game, const SpriteCatalogue& catalogue, const Mod& mod, ModWay way, bool over,
                std::span<const std::vector<std::uint8_t>> earlierData = {});

// The game's data with the plan carried out.
GameState withPlan(GameState game, const SpriteCatalogue& catalogue, const ModPlan& plan);

// The game with each mod put on in order, the later over the earlier where
// they meet only when `over`; throws ToolError naming the mod and each
// mismatch when one does not fit.
GameState withMods(GameState game, const SpriteCatalogue& catalogue, std::span<const Mod> mods, bool over);

// "sprite 42 differs from the mod's base" lines, one a mismatch.
std::vector<std::string> mismatchLines(const ModPlan& plan, ModWay way);
