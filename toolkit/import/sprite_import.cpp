/*
 * Turns pictures into new sprite blocks and gathers them into one plan for the sprite data. A
 * source is checked for its sprite and palette numbers, then its size, then its colours, and the
 * first stage that fails ends its check. What comes out, a change or a set of problems, is added
 * to the plan, which settles sprites given more than once and collects hints about options. The
 * changed sprites are then picked from the plan and laid over a copy of the data, so the input
 * bytes are never altered.
 */
#include "toolkit/import/sprite_import.h"

#include <algorithm>

#include "formats/game/message_text.h"
#include "formats/game/sprite_data_file.h"
#include "pc/planar.h"
#include "toolkit/import/colour_match.h"
#include "toolkit/import/enlargement.h"

namespace {

// Counts differing pixels, not bytes of the planes. Both lists must cover the same sprite, as the
// length of the first sets how far the second is read.
int countChanged(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        changed += before[i] != after[i] ? 1 : 0;
    }
    return changed;
}

// Why a picture not of the sprite's size cannot be taken; empty when it is
// an export at --scale `factor` edited in whole blocks, taken at the
// sprite's size.
std::string sizeProblem(const ImportSource& source, const SpriteEntry& entry, int factor) {
    const Picture& picture = source.picture;
    const std::string problem = source.label + ": " + sizeText(picture.width, picture.height) + ", sprite " +
                                std::to_string(source.sprite) + " is " + sizeText(entry.width, entry.height);
    // With no whole factor there are no blocks to look at, so the plain mismatch of sizes is the
    // whole message.
    if (factor == 0) {
        return problem;
    }
    const auto uneven = unevenPixel(picture, factor);
    if (!uneven) {
        return {};
    }
    return problem + ": " + std::to_string(factor) + " times its size, as export --scale " + std::to_string(factor) +
           " writes it, but " + unevenBlockAdvice(*uneven, factor, entry.width, entry.height);
}

}  // namespace

CheckedSource checkSource(const ImportSource& source, const ImportContext& context) {
    CheckedSource checked;
    // Both numbers are checked before they index the catalogue and the palettes. These early
    // refusals leave the label empty and the hint flags false, so they add nothing to the hints.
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
    Picture scaledBack;
    std::string matchLabel = source.label;
    const Picture* given = &source.picture;
    // A pointer lets a picture of the right size be used where it is; only an enlarged one is
    // copied, into scaledBack, which must outlive every use of the picture below.
    if (given->width != entry.width || given->height != entry.height) {
        const int factor = enlargementOf(*given, entry.width, entry.height);
        if (const std::string problem = sizeProblem(source, entry, factor); !problem.empty()) {
            checked.problems.push_back(problem);
            return checked;
        }
        scaledBack = shrunk(*given, factor);
        given = &scaledBack;
        // The places a colour problem names are the sprite's, not the file's.
        matchLabel += " at 1/" + std::to_string(factor) + " size";
    }
    const Picture& picture = *given;
    // The sprite as the data has it now, one colour number a pixel. It is given to the colour
    // matching and is also what the changed pixels are counted against.
    const std::vector<std::uint8_t> before = decodeSpriteBlock(
        spriteBlockFromData(context.spriteData, entry.offset, spriteByteCount(entry)), entry.width, entry.height);
    const ColourTarget target{&(*context.palettes)[std::size_t(source.palette)], source.palette,
                              context.transparentIndex, context.colours, before};
    MatchedColours matched = matchColours(picture, target, matchLabel);
    if (!matched.problems.empty()) {
        checked.problems = std::move(matched.problems);
        checked.label = source.label;
        checked.unlistedProblems = matched.unlistedProblems;
        checked.nearestWouldTake = matched.nearestWouldTake;
        checked.byIndexWouldTake = matched.byIndexWouldTake;
        // Tries again with the palette from the source's own name, under default options instead
        // of the ones asked for, so a success says the file fits that palette without any special
        // matching.
        if (source.namedPalette && *source.namedPalette >= 0 && *source.namedPalette < paletteCount) {
            const ColourTarget own{&(*context.palettes)[std::size_t(*source.namedPalette)], *source.namedPalette,
                                   context.transparentIndex, ColourOptions{}, before};
            checked.inOwnPalette = matchColours(picture, own, matchLabel).problems.empty();
        }
        // A file that fits its own palette gets only the hint to leave out --palette; the other
        // two options would recolour a picture that needs no recolouring.
        if (checked.inOwnPalette) {
            checked.nearestWouldTake = false;
            checked.byIndexWouldTake = false;
        }
        return checked;
    }
    // Filled by position, so the order here must follow the fields of SpriteChange. The label is
    // the source's own, without the "at 1/2 size" that an enlarged picture's colour problems
    // carry.
    checked.change = SpriteChange{source.sprite,
                                  source.label,
                                  encodeSpriteBlock(matched.indices, entry.width, entry.height),
                                  countChanged(before, matched.indices),
                                  matched.moves,
                                  std::move(matched.warning)};
    return checked;
}

namespace {

std::string ownPaletteHint(const std::vector<std::string>& labels) {
    if (labels.empty()) {
        return {};
    }
    if (labels.size() == 1) {
        return labels.front() + " is in the palette its name gives; leave out --palette to take it so";
    }
    return "these " + std::to_string(labels.size()) +
           " files are in the palettes their names give; leave out --palette to take them so";
}

std::string colourHint(const ColourHints& hints) {
    if (hints.nearest.empty()) {
        return {};
    }
    const bool one = hints.nearest.size() == 1;
    std::string line = "--match nearest or --match dither would take the colours of " +
                       (one ? hints.nearest.front() : "these " + std::to_string(hints.nearest.size()) + " files");
    // A file is listed for --by-index only when it is listed for nearest too, so with a single
    // file in nearest the "its" below means that same file.
    if (hints.byIndex.empty()) {
        return line;
    }
    if (one) {
        return line + "; --by-index its colour numbers as they are, were it exported before its palette changed";
    }
    return line + "; --by-index the colour numbers of " +
           (hints.byIndex.size() == 1 ? hints.byIndex.front()
                                      : "the " + std::to_string(hints.byIndex.size()) + " indexed ones") +
           " as they are, were they exported before their palette changed";
}

}  // namespace

std::string hintLine(const ColourHints& hints) {
    const std::string own = ownPaletteHint(hints.ownPalette);
    const std::string colours = colourHint(hints);
    // The separator is needed only when both hints are there; otherwise joining them gives the one
    // that is not empty, or nothing.
    return own.empty() || colours.empty() ? own + colours : own + "; " + colours;
}

// Each line counts once and the unlisted number adds the rest: a line "and 541 more colours" is 1
// here and 540 there.
std::size_t problemCount(const ImportPlan& plan) { return plan.problems.size() + plan.unlistedProblems; }

void addToPlan(ImportPlan& plan, CheckedSource&& checked) {
    plan.problems.insert(plan.problems.end(), checked.problems.begin(), checked.problems.end());
    plan.unlistedProblems += checked.unlistedProblems;
    if (checked.inOwnPalette) {
        plan.hints.ownPalette.push_back(checked.label);
    }
    if (checked.nearestWouldTake) {
        plan.hints.nearest.push_back(checked.label);
        if (checked.byIndexWouldTake) {
            plan.hints.byIndex.push_back(checked.label);
        }
    }
    if (!checked.change) {
        return;
    }
    SpriteChange& change = *checked.change;
    // The change is copied into the map, not moved, because the steps below still read it when the
    // sprite was already there.
    const auto [found, isNew] = plan.bySprite.try_emplace(change.sprite, change);
    // Equal blocks are agreement, whichever palettes the copies were exported in; the first
    // source's label stays.
    if (isNew || found->second.block == change.block) {
        return;
    }
    // A copy that gives the sprite as the data has it is no edit (an unchanged
    // export rewritten by tar, rsync or "save all"): it never conflicts with one.
    if (change.changedPixels == 0) {
        return;
    }
    // The earlier copy was unchanged, so the edit takes its place. With A unchanged, B edited and
    // C edited differently, B replaces A and C is then reported against B; had A come last, it
    // would have been dropped above.
    if (found->second.changedPixels == 0) {
        found->second = std::move(change);
        return;
    }
    // Two different edits: the first stays in the plan, and the conflict is recorded as a problem
    // instead of one silently winning.
    plan.problems.push_back(change.label + ": sprite " + std::to_string(change.sprite) + " differs from " +
                            found->second.label + ", which also gives it");
}

void addToPlan(ImportPlan& plan, const ImportSource& source, const ImportContext& context) {
    addToPlan(plan, checkSource(source, context));
}

std::vector<SpriteChange> changedSprites(const ImportPlan& plan) {
    std::vector<SpriteChange> changes;
    // The map is ordered by its key, which is what puts the result in sprite order.
    for (const auto& [sprite, change] : plan.bySprite) {
        if (change.changedPixels > 0) {
            changes.push_back(change);
        }
    }
    return changes;
}

std::vector<std::uint8_t> withChanges(std::span<const std::uint8_t> data, const std::vector<SpriteChange>& changes,
                                      const SpriteCatalogue& catalogue) {
    std::vector<std::uint8_t> result(data.begin(), data.end());
    for (const SpriteChange& change : changes) {
        const SpriteEntry& entry = catalogue[std::size_t(change.sprite)];
        // Growing must come before the copy, which writes into existing bytes only. With 100 bytes
        // of data and a 32-byte block at offset 120, the result grows to 152 and bytes 100 to 119
        // stay zero.
        const std::size_t end = std::size_t(entry.offset) + change.block.size();
        if (result.size() < end) {
            result.resize(end, 0);
        }
        std::copy(change.block.begin(), change.block.end(), result.begin() + entry.offset);
    }
    return result;
}
