/*
 * Turns pictures into sprite blocks and lays them over a copy of the sprite data. checkSource
 * tests and encodes one picture, addToPlan merges the result into a plan keyed by sprite,
 * changedSprites picks out those that really differ, and withChanges builds the new data. Faults
 * in a source are gathered as messages in the plan rather than thrown, so one pass can report
 * several sources.
 */
#include "toolkit/sprite_import.h"

#include <algorithm>

#include "pc/planar.h"
#include "sprites/sprite_data.h"
#include "toolkit/colour_match.h"

namespace {

// Compares colour numbers, not colours: a pixel moved to another number counts even if both look
// alike. `after` must be at least as long as `before`.
int countChanged(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        changed += before[i] != after[i] ? 1 : 0;
    }
    return changed;
}

}  // namespace

std::string sizeText(int width, int height) {
    return std::to_string(width) + " × " + std::to_string(height);
}

// Returns either problems or a change, never both. The order matters: the sprite and palette
// ranges are tested before they index the catalogue and the palettes, and the size before pixels
// are compared or encoded.
CheckedSource checkSource(const ImportSource& source, const ImportContext& context) {
    CheckedSource checked;
    if (source.sprite < 0 || source.sprite >= spriteCount) {
        checked.problems.push_back(source.label + ": no sprite " + std::to_string(source.sprite) +
                                   " (sprites are 0 to " + std::to_string(lastSpriteIndex) + ")");
        return checked;
    }
    if (source.palette < 0 || source.palette >= paletteCount) {
        checked.problems.push_back(source.label + ": no palette " + std::to_string(source.palette) +
                                   " (palettes are 0 to " + std::to_string(paletteCount - 1) + ")");
        return checked;
    }
    const SpriteEntry& entry = (*context.catalogue)[std::size_t(source.sprite)];
    const Picture& picture = source.picture;
    if (picture.width != entry.width || picture.height != entry.height) {
        checked.problems.push_back(source.label + ": " + sizeText(picture.width, picture.height) + ", sprite " +
                                   std::to_string(source.sprite) + " is " + sizeText(entry.width, entry.height));
        return checked;
    }
    const ColourTarget target{&(*context.palettes)[std::size_t(source.palette)], source.palette,
                              context.transparentIndex};
    MatchedColours matched = matchColours(picture, target, source.label);
    if (!matched.problems.empty()) {
        checked.problems = std::move(matched.problems);
        return checked;
    }
    // The sprite as the context's data holds it now, decoded so that the change can be counted in
    // pixels.
    const std::vector<std::uint8_t> before =
        decodeSpriteBlock(spriteBlockFromData(context.spriteData, entry), entry.width, entry.height);
    // A change is made even when no pixel differs, so that addToPlan can still compare this source
    // with another for the same sprite.
    checked.change = SpriteChange{source.sprite, source.label,
                                  encodeSpriteBlock(matched.indices, entry.width, entry.height),
                                  countChanged(before, matched.indices)};
    return checked;
}

void addToPlan(ImportPlan& plan, CheckedSource&& checked) {
    plan.problems.insert(plan.problems.end(), checked.problems.begin(), checked.problems.end());
    if (!checked.change) {
        return;
    }
    SpriteChange& change = *checked.change;
    // The first source for a sprite keeps its place. A second with the same block is accepted
    // silently; one with a different block adds a problem naming both labels, and the first stays
    // in the plan.
    const auto [found, isNew] = plan.bySprite.try_emplace(change.sprite, change);
    if (!isNew && found->second.block != change.block) {
        plan.problems.push_back(change.label + ": sprite " + std::to_string(change.sprite) + " differs from " +
                                found->second.label + ", which also gives it");
    }
}

void addToPlan(ImportPlan& plan, const ImportSource& source, const ImportContext& context) {
    addToPlan(plan, checkSource(source, context));
}

std::vector<SpriteChange> changedSprites(const ImportPlan& plan) {
    std::vector<SpriteChange> changes;
    for (const auto& [sprite, change] : plan.bySprite) {
        // A picture identical to the present sprite stays in the plan but is no change to write.
        if (change.changedPixels > 0) {
            changes.push_back(change);
        }
    }
    return changes;
}

std::vector<std::uint8_t> withChanges(std::span<const std::uint8_t> data,
                                      const std::vector<SpriteChange>& changes,
                                      const SpriteCatalogue& catalogue) {
    std::vector<std::uint8_t> result(data.begin(), data.end());
    for (const SpriteChange& change : changes) {
        const SpriteEntry& entry = catalogue[std::size_t(change.sprite)];
        const std::size_t end = std::size_t(entry.offset) + change.block.size();
        // Data that ends before the block does is extended with zeros. With 100 bytes, offset 90
        // and a block of 32, the result grows to 122 bytes; any gap before the offset is zero too.
        if (result.size() < end) {
            result.resize(end, 0);
        }
        // Overwrites just the block's own bytes, so everything else in the data is carried over as
        // it was.
        std::copy(change.block.begin(), change.block.end(), result.begin() + entry.offset);
    }
    return result;
}
