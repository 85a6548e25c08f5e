/*
 * Sorts each sprite and colour of a mod by how the game data in memory compares with the mod's two
 * sides, then carries the result out on a copy. planMod only reads the state and fills the plan's
 * lists; withPlan applies the lists for changes and looks at nothing else, so a caller has to test
 * refused() first. withMods joins the two in a loop, planning each mod against the state the
 * earlier ones left.
 */
#include "toolkit/import/mod_plan.h"

#include <algorithm>
#include <optional>

#include "formats/game/message_text.h"
#include "formats/game/sprite_data_file.h"
#include "pc/planar.h"
#include "toolkit/import/sprite_import.h"
#include "toolkit/output/tool_error.h"

namespace {

std::string colourName(int palette, int entry) {
    return "palette " + std::to_string(palette) + " entry " + std::to_string(entry);
}

// Stops at the end of the shorter span, so a surplus in the longer one is not counted.
int differingPixels(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

// The base's pixels from the first earlier copy whose sprite has its hash.
std::optional<std::vector<std::uint8_t>> basePixels(const ModSprite& change, const SpriteCatalogue& catalogue,
                                                    std::span<const std::vector<std::uint8_t>> earlierData) {
    // Copies are tried in the caller's order and the hash alone decides, so one that holds another
    // version of the sprite is passed over. With no copies the result is empty, and planSprite
    // lists the sprite as having no base.
    for (const std::vector<std::uint8_t>& data : earlierData) {
        std::vector<std::uint8_t> pixels = spritePixelsOf(data, catalogue, change.sprite);
        if (pixelHash(pixels) == change.base) {
            return pixels;
        }
    }
    return std::nullopt;
}

// Puts the sprite in exactly one of the plan's lists: left, mismatched, to change, or without a
// base.
void planSprite(ModPlan& plan, const GameState& game, const SpriteCatalogue& catalogue, const ModSprite& change,
                ModWay way, bool over, std::span<const std::vector<std::uint8_t>> earlierData) {
    const std::vector<std::uint8_t> now = spritePixelsOf(game.spriteData, catalogue, change.sprite);
    // The base is known here only by its hash, while the mod's own version can be compared pixel
    // by pixel.
    const bool isBase = pixelHash(now) == change.base;
    const bool isModded = now == change.pixels;
    const bool isFrom = way == ModWay::on ? isBase : isModded;
    const bool isTo = way == ModWay::on ? isModded : isBase;
    // Tested before the "from" side, so that putting on a mod that is already on changes nothing,
    // and a sprite whose two sides are equal counts as left.
    if (isTo) {
        plan.spritesLeft.push_back(change.sprite);
        return;
    }
    // `over` has no effect on the way off: a sprite changed again since the mod went on is
    // refused, as putting the base back would lose that later change.
    if (!isFrom && !(over && way == ModWay::on)) {
        plan.mismatches.push_back({"sprite " + std::to_string(change.sprite), change.sprite});
        return;
    }
    if (way == ModWay::on) {
        plan.sprites.push_back({change.sprite, change.pixels, differingPixels(now, change.pixels), now});
        return;
    }
    // Reached only when taking off, with the sprite known to be exactly the mod's version.
    std::optional<std::vector<std::uint8_t>> base = basePixels(change, catalogue, earlierData);
    if (!base) {
        plan.spritesWithoutBase.push_back(change.sprite);
        return;
    }
    // Counted before the next statement moves the base's pixels out.
    const int changed = differingPixels(now, *base);
    plan.sprites.push_back({change.sprite, std::move(*base), changed, now});
}

// The mod carries both colours, so taking it off needs no earlier copy. The palette and entry
// numbers are used as indexes without a check here, so they must already be in range.
void planColour(ModPlan& plan, const GameState& game, const ModColour& change, ModWay way, bool over) {
    const Colour now = colourOf(
        game.palettes[static_cast<std::size_t>(change.palette)].entries[static_cast<std::size_t>(change.entry)]);
    const Colour& from = way == ModWay::on ? change.base : change.colour;
    const Colour& to = way == ModWay::on ? change.colour : change.base;
    if (now == to) {
        ++plan.coloursLeft;
    } else if (now == from || (over && way == ModWay::on)) {
        plan.colours.push_back({change.palette, change.entry, now, to});
    } else {
        plan.mismatches.push_back({colourName(change.palette, change.entry), -1});
    }
}

}  // namespace

// Built by appending: GCC 12 at -O3 falsely takes a literal plus a string for an overlapping copy.
std::string quotedTitle(const Mod& mod) {
    std::string quoted(1, '\'');
    quoted += printable(mod.title);
    quoted += '\'';
    return quoted;
}

// The catalogue gives the offset, width and height, so `data` must be laid out as the catalogue
// says, and `sprite` must be a valid index into it.
std::vector<std::uint8_t> spritePixelsOf(std::span<const std::uint8_t> data, const SpriteCatalogue& catalogue,
                                         int sprite) {
    const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprite)];
    return decodeSpriteBlock(spriteBlockFromData(data, entry.offset, spriteByteCount(entry)), entry.width,
                             entry.height);
}

ModPlan planMod(const GameState& game, const SpriteCatalogue& catalogue, const Mod& mod, ModWay way, bool over,
                std::span<const std::vector<std::uint8_t>> earlierData) {
    ModPlan plan;
    for (const ModSprite& change : mod.sprites) {
        planSprite(plan, game, catalogue, change, way, over, earlierData);
    }
    for (const ModColour& change : mod.colours) {
        planColour(plan, game, change, way, over);
    }
    return plan;
}

// Works on its own copy of the state, so a caller that passes an lvalue keeps the old one. Plan
// and state must belong together: pixels and colours are written without comparing them with `was`
// again.
GameState withPlan(GameState game, const SpriteCatalogue& catalogue, const ModPlan& plan) {
    std::vector<SpriteChange> changes;
    for (const PlannedSprite& sprite : plan.sprites) {
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprite.sprite)];
        SpriteChange change;
        change.sprite = sprite.sprite;
        change.block = encodeSpriteBlock(sprite.pixels, entry.width, entry.height);
        changes.push_back(std::move(change));
    }
    game.spriteData = withChanges(game.spriteData, changes, catalogue);
    for (const PlannedColour& colour : plan.colours) {
        PaletteEntry& entry =
            game.palettes[static_cast<std::size_t>(colour.palette)].entries[static_cast<std::size_t>(colour.entry)];
        // The whole entry is replaced from a colour, so the reserved value is saved and put back
        // to survive the change.
        const std::uint8_t reserved = entry.reserved;
        entry = paletteEntryOf(colour.colour);
        entry.reserved = reserved;
    }
    return game;
}

GameState withMods(GameState game, const SpriteCatalogue& catalogue, std::span<const Mod> mods, bool over) {
    for (const Mod& mod : mods) {
        // Two mods that change sprite 42 from the same base to different pixels show the effect:
        // the second finds the first one's version, which is neither of its sides, and is refused
        // unless `over`. With `over` this loop refuses nothing, since missing bases arise only on
        // the way off.
        const ModPlan plan = planMod(game, catalogue, mod, ModWay::on, over);
        if (plan.refused()) {
            std::string lines;
            for (const std::string& line : mismatchLines(plan, ModWay::on)) {
                lines += (lines.empty() ? "" : "; ") + line;
            }
            throw ToolError("mod " + quotedTitle(mod) + " does not fit: " + lines);
        }
        game = withPlan(std::move(game), catalogue, plan);
    }
    return game;
}

std::vector<std::string> mismatchLines(const ModPlan& plan, ModWay way) {
    std::vector<std::string> lines;
    const char* side =
        way == ModWay::on ? "is neither the mod's base nor its version" : "is neither the mod's version nor its base";
    for (const ModMismatch& mismatch : plan.mismatches) {
        lines.push_back(mismatch.what + " " + side);
    }
    for (const int sprite : plan.spritesWithoutBase) {
        lines.push_back("sprite " + std::to_string(sprite) +
                        ": its base is in neither the .orig files nor the history; nothing to put back");
    }
    return lines;
}
