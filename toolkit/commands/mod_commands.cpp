/*
 * Packs the difference between two states of a game folder into a mod, puts mods on or takes them
 * off, and lists or shows them. A pack compares two GameSides and writes the result as a zip. An
 * apply plans each mod on the state the one before it leaves, gathers the problems of them all,
 * and only then turns the net result into one edit, committed under the folder's lock. That edit's
 * command text names the mods, and appliedMods later reads them back from the history, so
 * stepCommand and titlesOfStep must agree on the quoting.
 */
#include "toolkit/commands/mod_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "formats/game/message_text.h"
#include "formats/mod_file.h"
#include "toolkit/commands/change_sheet.h"
#include "toolkit/commands/game_sides.h"
#include "toolkit/commands/selection.h"
#include "toolkit/game_files/game_diff.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/game_files/import_history.h"
#include "toolkit/import/game_edit.h"
#include "toolkit/import/mod_plan.h"
#include "toolkit/import/mod_source.h"
#include "toolkit/import/palette_import.h"
#include "toolkit/import/sprite_import.h"
#include "toolkit/output/game_file_guard.h"
#include "toolkit/output/output_files.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// As --palette's value this leaves all colours out of the mod, which is not the same as giving no
// --palette: that packs the changed colours of every palette.
constexpr const char* noPalette = "none";

// A count of zero is left out: 2 and 1 give "2 sprites and 1 palette colour", 2 and 0 give "2
// sprites", 0 and 0 give "nothing".
std::string changeSummary(std::size_t sprites, std::size_t colours) {
    std::vector<std::string> parts;
    if (sprites > 0) {
        parts.push_back(plural(sprites, "sprite", "sprites"));
    }
    if (colours > 0) {
        parts.push_back(plural(colours, "palette colour", "palette colours"));
    }
    return parts.empty() ? "nothing" : parts.size() == 1 ? parts[0] : parts[0] + " and " + parts[1];
}

// --- pack ---------------------------------------------------------------

GameSide packBase(const PackRequest& request) {
    // With neither option the base is originalSide; with both there would be two bases, so the
    // pair is refused rather than one of them quietly winning.
    if (!request.from.empty() && request.since) {
        throw UsageError("--from and --since each name what the mod is made against; give one or the other");
    }
    if (request.since) {
        return sideAfterStep(request.folder, *request.since);
    }
    return request.from.empty() ? originalSide(request.folder) : otherSide(request.from);
}

// A manifest holds UTF-8 text of a bounded length, as its reader takes it.
void refuseUnfitText(const std::string& text, const char* option) {
    // The limit is on bytes, not characters, so text with accents reaches it sooner.
    if (text.size() > largestModTextBytes) {
        throw UsageError(std::string(option) + ": longer than " + std::to_string(largestModTextBytes) + " bytes");
    }
    // The dump is made only for its check: nlohmann's default error handler throws type_error on
    // bytes that are not valid UTF-8. Caught here, the error can name the option it came from.
    try {
        (void)json(text).dump();
    } catch (const json::type_error&) {
        throw UsageError(std::string(option) + ": not UTF-8 text");
    }
}

// Gives the one palette whose colours are packed. An empty result has two meanings, told apart by
// noColours: true for "none", false when no palette was named and all of them count.
std::optional<int> packedPalette(const PackRequest& request, bool& noColours) {
    noColours = request.palette == noPalette;
    if (!request.palette || noColours) {
        return std::nullopt;
    }
    return parsePaletteNumber(*request.palette);
}

// Builds the mod that turns `was` into `now`. A sprite carries its new pixels whole but only a
// hash of the old ones, while a colour carries both values; that is why taking a sprite off again
// needs older sprite data from elsewhere.
Mod modOfChanges(const PackRequest& request, const GameSide& was, const GameSide& now) {
    Mod mod;
    // Without a title the output's file name serves, less its extension: "out/hats.zip" gives
    // "hats". runPack checks the same stem with refuseUnfitText, so the two must stay alike.
    mod.title = request.title.empty() ? fs::path(request.output).stem().string() : request.title;
    mod.author = request.author;
    mod.version = request.version;
    mod.description = request.description;
    bool noColours = false;
    const std::optional<int> palette = packedPalette(request, noColours);
    // Palette 0 stands in when no single palette was chosen, also for "none", so shownIn always
    // holds a number to show the pictures in.
    mod.shownIn = palette.value_or(0);
    const SpriteCatalogue& catalogue = builtCatalogue();
    const GameNames names = readGameNames(request.folder, request.names);
    std::set<int> chosen;
    if (!request.sprites.empty()) {
        const std::vector<int> listed = parseSpriteList(request.sprites, names);
        chosen.insert(listed.begin(), listed.end());
    }
    for (const SpriteDifference& difference : spriteDifferences(catalogue, was.spriteData, now.spriteData)) {
        // An empty set means no choice was made and lets every changed sprite through. A chosen
        // sprite that did not change never comes up in this loop, so it is left out without a
        // message.
        if (!chosen.empty() && !chosen.contains(difference.sprite)) {
            continue;
        }
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(difference.sprite)];
        mod.sprites.push_back({difference.sprite, entry.width, entry.height,
                               pixelHash(spritePixelsOf(was.spriteData, catalogue, difference.sprite)),
                               spritePixelsOf(now.spriteData, catalogue, difference.sprite)});
    }
    // The names travel with the sprites they name, and no further.
    for (const NamesLine& line : names.names.lines) {
        // Both ends of a run count, and the line is kept whole if any packed sprite falls in it: a
        // line for sprites 10 to 14 travels unshortened when only 12 is packed.
        const bool named = std::any_of(mod.sprites.begin(), mod.sprites.end(), [&line](const ModSprite& sprite) {
            return sprite.sprite >= line.run.first && sprite.sprite <= line.run.last;
        });
        if (named) {
            mod.names.lines.push_back(line);
        }
    }
    // Either side may come without palettes, and then there is nothing to compare: the mod holds
    // sprites only.
    if (was.palettes && now.palettes && !noColours) {
        for (const PaletteDifference& difference : paletteDifferences(*was.palettes, *now.palettes)) {
            if (difference.colourDiffers && (!palette || *palette == difference.palette)) {
                mod.colours.push_back(
                    {difference.palette, difference.entry, colourOf(difference.was), colourOf(difference.now)});
            }
        }
    }
    return mod;
}

// --- apply ----------------------------------------------------------------

// The mods one step put on or took off, as its history entry names them:
// apply 'Big hats' 'Red sky'.
// A quote inside a title is doubled, so that any title reads back whole.
std::string stepCommand(const std::vector<Mod>& mods, bool reverse) {
    // The titles go in as printable() gives them, so what titlesOfStep reads back is that form,
    // not necessarily the mod's raw title. A mod called Bob's hats is written as 'Bob''s hats'.
    std::string command = reverse ? reverseStepCommand : applyStepCommand;
    for (const Mod& mod : mods) {
        command += " '";
        for (const char c : printable(mod.title)) {
            command += c == '\'' ? std::string("''") : std::string(1, c);
        }
        command += "'";
    }
    return command;
}

// The titles a step's command names, in order; none for another command.
std::vector<std::string> titlesOfStep(const std::string& command, const char* prefix) {
    // The space and the opening quote are part of what must match, so a command that merely begins
    // with the same word gives no titles.
    const std::string start = std::string(prefix) + " '";
    std::vector<std::string> titles;
    if (command.rfind(start, 0) != 0) {
        return titles;
    }
    // This is the index of the first opening quote. In "apply 'A' 'B'" it is 6; the first title
    // closes at 8, and adding 2 lands on the next opening quote at 10. The second closes at 12,
    // and 14 is past the end, which stops the loop.
    std::size_t at = std::string(prefix).size() + 1;
    while (at < command.size() && command[at] == '\'') {
        std::string title;
        for (++at; at < command.size(); ++at) {
            if (command[at] != '\'') {
                // Two quotes in a row stand for one inside the title; the extra step here and the
                // loop's own pass over both. A quote followed by anything else closes the title.
                title += command[at];
            } else if (at + 1 < command.size() && command[at + 1] == '\'') {
                title += '\'';
                ++at;
            } else {
                break;
            }
        }
        titles.push_back(std::move(title));
        at += 2;  // the closing quote and the space before the next
    }
    return titles;
}

// A mod still on the folder: its title as the history spells it, and the number of the step that
// put it on. Mods applied in one run share a step number.
struct AppliedMod {
    std::string title;
    int step = 0;
};

// The mods on the folder after each step of its history, replayed: an apply
// adds its mods, a reverse takes them off, an undo goes back to the list of
// the step it went to.
std::vector<AppliedMod> appliedMods(const History& history) {
    // The list is kept for each step, not just the latest, because an undo may go back to any of
    // them. If step 1 applies A, step 2 applies B and step 3 goes back to 1, the list after step 3
    // is A alone.
    std::map<int, std::vector<AppliedMod>> after;
    std::vector<AppliedMod> now;
    for (const HistoryStep& step : history.steps) {
        if (step.to) {
            // A step that was not met earlier in the history, such as the state before its first
            // one, stands for a folder with no mods on it.
            const auto found = after.find(*step.to);
            now = found == after.end() ? std::vector<AppliedMod>() : found->second;
        } else if (const std::vector<std::string> off = titlesOfStep(step.command, reverseStepCommand); !off.empty()) {
            // Mods are matched by title alone, so each entry with that title goes, whichever step
            // added it.
            std::erase_if(now, [&off](const AppliedMod& mod) {
                return std::find(off.begin(), off.end(), mod.title) != off.end();
            });
        } else {
            for (const std::string& title : titlesOfStep(step.command, applyStepCommand)) {
                now.push_back({title, step.number});
            }
        }
        // Recorded for steps that name no mods too, such as an import, since an undo may lead back
        // to one of those.
        after[step.number] = now;
    }
    return now;
}

// Which mods the folder's history put a sprite's present pixels on with, for
// a conflict's message: those of the latest step that gave the sprite its
// pixels ("'A'", or "'A' or 'B'" for a step of several); empty when none did.
std::string modsThatChanged(const fs::path& folder, const std::vector<AppliedMod>& applied, int sprite,
                            std::span<const std::uint8_t> now) {
    const SpriteCatalogue& catalogue = builtCatalogue();
    const std::vector<std::uint8_t> pixels = spritePixelsOf(now, catalogue, sprite);
    // Newest first, so the answer is the last step that gave the sprite these pixels.
    for (auto mod = applied.rbegin(); mod != applied.rend(); ++mod) {
        try {
            const GameSide after = sideAfterStep(folder, mod->step);
            const GameSide before = sideAfterStep(folder, mod->step - 1);
            // The step must end with the present pixels and must not have begun with them. If step
            // 3 drew them and step 4 left the sprite alone, step 4 is passed over, as its before
            // and after are the same, and step 3 is named.
            if (spritePixelsOf(after.spriteData, catalogue, sprite) != pixels ||
                spritePixelsOf(before.spriteData, catalogue, sprite) == pixels) {
                continue;
            }
        } catch (const ToolError&) {
            continue;  // a step the history no longer keeps tells nothing
        }
        // A step's data shows only the joint result of its mods, not which of them changed the
        // sprite, so all the mods of that step are named.
        std::vector<std::string> titles;
        for (const AppliedMod& same : applied) {
            if (same.step == mod->step) {
                titles.push_back("'" + printable(same.title) + "'");
            }
        }
        return listInWords(titles);
    }
    return {};
}

// What a run of mods would do to the folder, worked out without writing. If `problems` holds
// anything, the rest is incomplete and must not be committed. The two counts add up over the mods,
// while changedSprites holds each sprite once.
struct ApplyPlan {
    // The palettes are complete here, but the last mod's sprites are not in the sprite data; take
    // those from changedSprites.
    GameState result;
    std::vector<std::string> problems;
    std::vector<std::string> lines;  // for a dry run: what each mod does
    std::size_t sprites = 0;
    std::size_t colours = 0;
    // Each sprite the mods change, as the folder has it and as they leave it.
    std::map<int, std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>> changedSprites;
};

std::string problemLine(const Mod& mod, const std::string& line) { return quotedTitle(mod) + ": " + line; }

// Plans the mods in the order given, each against the state left by those before it, so one may
// build on another. With --reverse the same order holds: a mod that lies over another has to be
// named first. A refused mod does not end the loop, so one run reports the problems of all the
// mods.
ApplyPlan planApply(const ApplyRequest& request, const std::vector<Mod>& mods, const GameState& start) {
    const fs::path folder(request.folder);
    const SpriteCatalogue& catalogue = builtCatalogue();
    const ModWay way = request.reverse ? ModWay::off : ModWay::on;
    // Read only when mods come off: a mod knows a sprite's base by its hash, so the pixels to put
    // back are looked for in the folder's earlier data.
    const std::vector<std::vector<std::uint8_t>> earlier =
        request.reverse ? earlierSpriteData(folder) : std::vector<std::vector<std::uint8_t>>();
    // The history serves only to name the other mod in a conflict's message. If it can't be read,
    // the messages lose that name and the apply goes on.
    const History history = [&folder] {
        try {
            return readHistory(folder);
        } catch (const ToolError&) {
            return History{};
        }
    }();
    const std::vector<AppliedMod> applied = appliedMods(history);
    ApplyPlan outcome;
    outcome.result = start;
    std::map<int, const Mod*> changedHere;  // by the mods before in this run
    for (const Mod& mod : mods) {
        ModPlan plan = planMod(outcome.result, catalogue, mod, way, request.over, earlier);
        if (plan.refused()) {
            for (const ModMismatch& mismatch : plan.mismatches) {
                std::string line = mismatch.what + (way == ModWay::on ? " is neither the mod's base nor its version"
                                                                      : " is neither the mod's version nor its base");
                // A mismatch with no sprite number, below zero, keeps the general wording, because
                // changedHere and modsThatChanged know about sprites only.
                if (mismatch.sprite >= 0 && way == ModWay::on) {
                    // Mods of this run come before the history, which can't know them yet: their
                    // changes are still only planned.
                    const auto here = changedHere.find(mismatch.sprite);
                    const std::string other =
                        here != changedHere.end()
                            ? quotedTitle(*here->second)
                            : modsThatChanged(folder, applied, mismatch.sprite, outcome.result.spriteData);
                    if (!other.empty()) {
                        line =
                            mismatch.what + ": mod " + other + " changed it otherwise (--over puts this one over it)";
                    }
                } else if (mismatch.sprite >= 0) {
                    // A later mod over this one: it comes off first.
                    const std::string other =
                        modsThatChanged(folder, applied, mismatch.sprite, outcome.result.spriteData);
                    if (!other.empty()) {
                        line = mismatch.what + ": mod " + other + " changed it since; take that one off first";
                    }
                }
                outcome.problems.push_back(problemLine(mod, line));
            }
            // A plan with just this one list filled makes mismatchLines word these sprites alone;
            // the mismatches already got their own lines above.
            ModPlan withoutBase;
            withoutBase.spritesWithoutBase = plan.spritesWithoutBase;
            for (const std::string& line : mismatchLines(withoutBase, way)) {
                outcome.problems.push_back(problemLine(mod, line));
            }
            // The state is not moved on, so the mods that follow are checked as if this one were
            // absent.
            continue;
        }
        for (const PlannedSprite& sprite : plan.sprites) {
            // Points into `mods`, which outlives the map and does not grow meanwhile. A later mod
            // takes the place of an earlier one, so a conflict names the last to change the
            // sprite.
            changedHere[sprite.sprite] = &mod;
            outcome.lines.push_back(problemLine(mod, "sprite " + std::to_string(sprite.sprite) + ": " +
                                                         plural(std::size_t(sprite.changedPixels), "pixel", "pixels")));
        }
        // These sprites need no change. They show up in a dry run but not in the counts or in
        // changedSprites.
        for (const int sprite : plan.spritesLeft) {
            outcome.lines.push_back(
                problemLine(mod, "sprite " + std::to_string(sprite) + ": already " +
                                     (request.reverse ? "as before the mod" : "as the mod has it")));
        }
        for (const PlannedColour& colour : plan.colours) {
            outcome.lines.push_back(problemLine(mod, "palette " + std::to_string(colour.palette) + " entry " +
                                                         std::to_string(colour.entry) + ": " + hexColour(colour.was) +
                                                         " -> " + hexColour(colour.colour)));
        }
        outcome.sprites += plan.sprites.size();
        outcome.colours += plan.colours.size();
        for (PlannedSprite& sprite : plan.sprites) {
            auto& [was, now] = outcome.changedSprites[sprite.sprite];
            // Empty marks the first mod to touch the sprite, and only its `was` is kept. If one
            // mod takes a sprite from X to Y and the next from Y to Z, the pair ends as X and Z.
            if (was.empty()) {
                was = std::move(sprite.was);
            }
            // Copied, not moved, because withPlan below may still need the plan's pixels.
            now = sprite.pixels;
        }
        // The sprites' blocks are made once, for the edit; only a later mod
        // needs the data with them in place.
        if (&mod != &mods.back()) {
            outcome.result = withPlan(std::move(outcome.result), catalogue, plan);
        } else {
            // Only the sprites are dropped; the colours must still go in, as editOfResult finds
            // the changed palettes by comparing this result with the folder.
            plan.sprites.clear();
            outcome.result = withPlan(std::move(outcome.result), catalogue, plan);
        }
    }
    // Mods can cancel out: a sprite taken from X to Y and back to X has no net change and must not
    // reach the edit.
    std::erase_if(outcome.changedSprites,
                  [](const auto& sprite) { return sprite.second.first == sprite.second.second; });
    return outcome;
}

// The planned result as one edit of the folder: each changed sprite and
// palette, made against what the folder held when it was planned.
GameEdit editOfResult(const GameFolder& game, const ApplyPlan& plan, const std::string& command) {
    // Each part carries the folder's old content beside the new: pixels.first for a sprite, `was`
    // for a palette. Both parts stay empty when the mods change nothing in the end, which runApply
    // tests before it commits.
    GameEdit edit;
    edit.command = command;
    for (const auto& [sprite, pixels] : plan.changedSprites) {
        edit.sprites.push_back(spriteEditOfPixels(game.catalogue, sprite, pixels.second, pixels.first));
    }
    for (int p = 0; p < paletteCount; ++p) {
        const PaletteRecord& was = game.palettes[static_cast<std::size_t>(p)];
        const PaletteRecord& now = plan.result.palettes[static_cast<std::size_t>(p)];
        if (changedColourCount(was, now) > 0) {
            edit.palettes.push_back({p, now, was});
        }
    }
    return edit;
}

void writeApplySheet(const ApplyRequest& request, const GameFolder& game, const ApplyPlan& plan, int shownIn) {
    std::vector<int> sprites;
    ModPlan changes;
    for (const auto& [sprite, pixels] : plan.changedSprites) {
        sprites.push_back(sprite);
        // The sprite data in plan.result lacks the last mod's sprites, so the picture after the
        // apply is built afresh from the folder's data and changedSprites. Only the number and the
        // pixels are filled in.
        changes.sprites.push_back({sprite, pixels.second, 0, {}});
    }
    const GameState after = withPlan({game.spriteData, game.palettes}, game.catalogue, changes);
    // The sheet gets a single palette, taken as the mods leave it, so changed colours show in it.
    writeChangeSheet({request.folder, request.sheet, sprites, game.spriteData, after.spriteData,
                      plan.result.palettes[static_cast<std::size_t>(shownIn)], 1});
}

// --- show -----------------------------------------------------------------

json modJson(const Mod& mod) {
    json sprites = json::array();
    for (const ModSprite& s : mod.sprites) {
        const std::string name = spriteName(mod.names, s.sprite);
        // The pixels are left out, and only the base hash stands for a sprite's content. A sprite
        // without a name gets null, so each row has the same keys.
        sprites.push_back({{"sprite", s.sprite},
                           {"name", name.empty() ? json() : json(name)},
                           {"tags", spriteTags(mod.names, s.sprite)},
                           {"width", s.width},
                           {"height", s.height},
                           {"base", s.base}});
    }
    json colours = json::array();
    for (const ModColour& c : mod.colours) {
        colours.push_back(
            {{"palette", c.palette}, {"entry", c.entry}, {"base", hexColour(c.base)}, {"colour", hexColour(c.colour)}});
    }
    return {
        {"title", mod.title},     {"author", mod.author}, {"version", mod.version}, {"description", mod.description},
        {"palette", mod.shownIn}, {"sprites", sprites},   {"palettes", colours}};
}

void printMod(const Mod& mod) {
    std::printf("title: %s\n", printable(mod.title).c_str());
    const std::pair<const char*, const std::string*> fields[] = {
        {"author", &mod.author}, {"version", &mod.version}, {"description", &mod.description}};
    for (const auto& [name, value] : fields) {
        // Only the title is printed whatever it holds; these fields may be empty and are then
        // skipped.
        if (!value->empty()) {
            std::printf("%s: %s\n", name, printable(*value).c_str());
        }
    }
    std::printf("changes: %s\n", changeSummary(mod.sprites.size(), mod.colours.size()).c_str());
    for (const ModSprite& s : mod.sprites) {
        const std::string name = spriteName(mod.names, s.sprite);
        // The bracketed name is a temporary string that lives until the printf call is over, so
        // its c_str() may be passed straight in.
        std::printf("sprite %d%s: %s, base %s\n", s.sprite, name.empty() ? "" : (" (" + printable(name) + ")").c_str(),
                    sizeText(s.width, s.height).c_str(), s.base.c_str());
    }
    for (const ModColour& c : mod.colours) {
        std::printf("palette %d entry %d: %s -> %s\n", c.palette, c.entry, hexColour(c.base).c_str(),
                    hexColour(c.colour).c_str());
    }
}

}  // namespace

// Refuses unfit text and output paths before it reads any game data, so these mistakes show up
// early and leave nothing behind.
void runPack(const PackRequest& request) {
    refuseUnfitText(request.title, "--title");
    if (request.title.empty()) {
        refuseUnfitText(fs::path(request.output).stem().string(), "the title from -o");
    }
    refuseUnfitText(request.author, "--author");
    refuseUnfitText(request.version, "--version");
    refuseUnfitText(request.description, "--description");
    const fs::path path(request.output);
    const GameFileGuard guard = guardGameFolder(request.folder);
    const std::string named = "-o " + request.output;
    refuseOutputFolder(guard, path.parent_path(), named);
    refuseGameFileOutput(guard, path);
    const GameSide now = folderSide(request.folder);
    const GameSide was = packBase(request);
    const Mod mod = modOfChanges(request, was, now);
    // Reached also when the folder did change but --sprites or --palette left all of it out.
    if (mod.sprites.empty() && mod.colours.empty()) {
        throw ToolError("nothing changed against " + sideText(was) + "; no mod was written");
    }
    const std::vector<std::uint8_t> bytes =
        modZipBytes(modMembers(mod, (*now.palettes)[static_cast<std::size_t>(mod.shownIn)]));
    // Opened only once there are bytes to write, so a pack with nothing in it ends before this
    // point.
    const OutputFolder folder(guard, path.parent_path(), named);
    writeOutputFile(folder, path.filename().string(), bytes);
    std::printf("wrote %s: %s\n", printable(request.output).c_str(),
                changeSummary(mod.sprites.size(), mod.colours.size()).c_str());
}

// Reads every mod, plans them all, then commits once: either all the mods go on (or come off) or
// the game files stay as they were. The mods share one history step.
void runApply(const ApplyRequest& request) {
    if (request.mods.empty()) {
        throw UsageError("name the mod file (or folder) to apply");
    }
    if (request.reverse && request.over) {
        throw UsageError("--over settles which mod wins as mods go on; --reverse takes them off");
    }
    std::vector<Mod> mods;
    for (const std::string& path : request.mods) {
        try {
            mods.push_back(readModAt(path));
        } catch (const ToolError& error) {
            // All files are read before the lock is taken, so one bad file among several stops the
            // run while the folder is still untouched.
            throw ToolError(std::string(error.what()) + "; nothing was written");
        }
    }
    // A dry run writes nothing, so it takes no turn.
    std::optional<FolderLock> lock;
    if (!request.dryRun) {
        // Taken before the folder is read and held until the function returns, so that another
        // command which takes the lock can't change the files between the plan and the commit.
        lock.emplace(request.folder);
        removeLeftTemporaries(*lock);
    }
    const GameFolder game = readGameFolder(request.folder);
    const ApplyPlan plan = planApply(request, mods, {game.spriteData, game.palettes});
    if (!plan.problems.empty()) {
        for (const std::string& problem : plan.problems) {
            std::fprintf(stderr, "%s\n", printable(problem).c_str());
        }
        throw ToolError(std::string(request.reverse ? "apply --reverse" : "apply") + " refused (" +
                        plural(plan.problems.size(), "problem", "problems") + "); nothing was written");
    }
    // Comes after the refusal, so a refused run leaves no sheet, and before the dry run's return,
    // so a dry run can produce one.
    if (!request.sheet.empty()) {
        // Shown in the palette the first mod's pictures are.
        writeApplySheet(request, game, plan, mods.front().shownIn);
    }
    if (request.dryRun) {
        for (const std::string& line : plan.lines) {
            std::printf("%s\n", line.c_str());
        }
        std::printf("would change %s\n", changeSummary(plan.sprites, plan.colours).c_str());
        return;
    }
    const GameEdit edit = editOfResult(game, plan, stepCommand(mods, request.reverse));
    // Tests the net edit and not the plan's counts, which may be above zero for mods that cancel
    // out.
    if (edit.sprites.empty() && edit.palettes.empty()) {
        const char* mod = mods.size() == 1 ? "the mod" : "the mods";
        if (request.reverse) {
            std::printf("nothing changed: the folder already is as it was without %s; nothing was written\n", mod);
        } else {
            std::printf("nothing changed: the folder already is as %s leaves it; nothing was written\n", mod);
        }
        return;
    }
    // The lock is set here, since a dry run has already returned. Passing `game` lets the edit be
    // planned on the very data the mods were planned on.
    for (const std::string& line : commitGameEdit(*lock, planGameEdit(*lock, edit, &game))) {
        std::printf("wrote %s\n", printable(line).c_str());
    }
    std::string titles;
    for (const Mod& mod : mods) {
        titles += (titles.empty() ? "" : ", ") + quotedTitle(mod);
    }
    std::printf("%s %s: %s\n", request.reverse ? "took off" : "applied", titles.c_str(),
                changeSummary(plan.sprites, plan.colours).c_str());
}

// Lists what the history says is on the folder and does not look at the sprites: a mod whose
// pixels were since painted over by an import is still listed. Here, unlike in planApply, a
// history that can't be read is an error, as there would be nothing to list.
void runMods(const ModsRequest& request) {
    requireFolder(request.folder);
    const std::vector<AppliedMod> applied = appliedMods(readHistory(request.folder));
    if (request.json) {
        json list = json::array();
        for (const AppliedMod& mod : applied) {
            list.push_back({{"title", mod.title}, {"step", mod.step}});
        }
        std::printf("%s\n", list.dump(1).c_str());
        return;
    }
    for (const AppliedMod& mod : applied) {
        std::printf("%s (step %d)\n", printable(mod.title).c_str(), mod.step);
    }
}

// Needs only the mod and no game folder; runList hands over to it when a mod is named there.
void runShow(const ShowRequest& request) {
    const Mod mod = readModAt(request.mod);
    if (request.json) {
        std::printf("%s\n", modJson(mod).dump(1).c_str());
        return;
    }
    printMod(mod);
}
