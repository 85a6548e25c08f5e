/*
 * Compares two sides of a game, each its sprite data and perhaps a palette bank, and answers with
 * an exit status as well as text. runDiff loads the sides, compareSides gathers every difference
 * into one GameDifference, and the picture, the listing and the JSON are all made from that, so
 * they cannot disagree. The sides must outlive the picture's drawing, which looks into their bytes
 * rather than at a copy.
 */
#include "toolkit/commands/diff_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dos/rules/mok2_version.h"
#include "formats/game/message_text.h"
#include "toolkit/commands/change_sheet.h"
#include "toolkit/commands/game_sides.h"
#include "toolkit/commands/selection.h"
#include "toolkit/game_files/game_diff.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/import/sprite_import.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

// A side that is a lone sprite file has no palettes. The palettes are then not compared at all, so
// their absence never makes the sides differ.
GameDifference compareSides(const GameSide& was, const GameSide& now) {
    GameDifference difference;
    difference.sprites = spriteDifferences(builtCatalogue(), was.spriteData, now.spriteData);
    if (was.palettes && now.palettes) {
        difference.palettes = paletteDifferences(*was.palettes, *now.palettes);
    }
    // Bytes past the last sprite are never read, by the viewer or here.
    difference.dataBytesWas = std::min<std::size_t>(was.spriteData.size(), spriteDataFileBytes);
    difference.dataBytesNow = std::min<std::size_t>(now.spriteData.size(), spriteDataFileBytes);
    return difference;
}

// Equal sides print nothing, not even the header; otherwise the listing ends with a summary line.
void printListing(const GameDifference& difference, const GameSide& was, const GameSide& now, const GameNames& names) {
    if (difference.empty()) {
        return;
    }
    std::printf("--- %s\n+++ %s\n", printable(sideText(was)).c_str(), printable(sideText(now)).c_str());
    for (const SpriteDifference& sprite : difference.sprites) {
        std::printf("sprite %s: %d %s in %s at %d, %d\n", spriteLabel(names, sprite.sprite).c_str(), sprite.pixels,
                    sprite.pixels == 1 ? "pixel" : "pixels", sizeText(sprite.width, sprite.height).c_str(), sprite.x,
                    sprite.y);
    }
    // The colour and the reserved byte are tested apart, so an entry where both changed gets two
    // lines.
    for (const PaletteDifference& entry : difference.palettes) {
        if (entry.colourDiffers) {
            std::printf("palette %d entry %d: %s -> %s\n", entry.palette, entry.entry, hexColour(entry.was).c_str(),
                        hexColour(entry.now).c_str());
        }
        if (entry.reservedDiffers) {
            std::printf("palette %d entry %d: reserved byte %d -> %d\n", entry.palette, entry.entry, entry.was.reserved,
                        entry.now.reserved);
        }
    }
    // Both lengths were capped at spriteDataFileBytes by compareSides, so when they differ at
    // least one side is shorter than the full data. Two files that are both longer count as equal
    // here, whatever their sizes.
    if (difference.dataBytesWas != difference.dataBytesNow) {
        std::printf("sprite data: %zu bytes -> %zu bytes\n", difference.dataBytesWas, difference.dataBytesNow);
    }
    std::printf("differ: %s\n", differenceSummary(difference).c_str());
}

// The names as the listing gives them: JSON holds only UTF-8, and a path's
// bytes need not be.
nlohmann::ordered_json sideJson(const GameSide& side) {
    // A side without palettes keeps the key, with null as its value.
    return {
        {"sprites", printable(side.spritesLabel)},
        {"palettes", side.palettes ? nlohmann::ordered_json(printable(side.palettesLabel)) : nlohmann::ordered_json()}};
}

// Unlike the listing, this prints a whole document for equal sides too, with "equal" true and
// empty arrays. The ordered JSON type keeps the keys in the order they are written here.
void printJson(const GameDifference& difference, const GameSide& was, const GameSide& now, const GameNames& names) {
    nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
    for (const SpriteDifference& s : difference.sprites) {
        nlohmann::ordered_json sprite = {{"sprite", s.sprite}, {"pixels", s.pixels}, {"x", s.x},
                                         {"y", s.y},           {"w", s.width},       {"h", s.height}};
        // As list gives it: with a names file, every sprite's name or null.
        if (!names.file.empty()) {
            const std::string name = spriteName(names.names, s.sprite);
            sprite["name"] = name.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(name);
        }
        sprites.push_back(std::move(sprite));
    }
    // One palette difference can land in both arrays: the colour change under "palettes", the
    // reserved byte under "reserved".
    nlohmann::ordered_json colours = nlohmann::ordered_json::array();
    nlohmann::ordered_json reserved = nlohmann::ordered_json::array();
    for (const PaletteDifference& e : difference.palettes) {
        if (e.colourDiffers) {
            colours.push_back(
                {{"palette", e.palette}, {"entry", e.entry}, {"old", hexColour(e.was)}, {"new", hexColour(e.now)}});
        }
        if (e.reservedDiffers) {
            reserved.push_back(
                {{"palette", e.palette}, {"entry", e.entry}, {"old", e.was.reserved}, {"new", e.now.reserved}});
        }
    }
    const nlohmann::ordered_json document = {
        {"old", sideJson(was)},
        {"new", sideJson(now)},
        {"equal", difference.empty()},
        {"sprites", sprites},
        {"palettes", colours},
        {"reserved", reserved},
        {"dataBytes", {{"old", difference.dataBytesWas}, {"new", difference.dataBytesNow}}},
    };
    std::printf("%s\n", document.dump(1).c_str());
}

// Called for equal sides too: the list of sprites is then empty, and writeChangeSheet still checks
// the file name. At least one side must have palettes, or the bank below has nothing to refer to;
// runDiff keeps to this, since one of its sides is always the game folder, which has them.
void writeSheet(const DiffRequest& request, const GameDifference& difference, const GameSide& was,
                const GameSide& now) {
    std::vector<int> sprites;
    for (const SpriteDifference& s : difference.sprites) {
        sprites.push_back(s.sprite);
    }
    // The colours of the folder's own palette, the new side's where it has one.
    const PaletteBank& bank = now.palettes ? *now.palettes : *was.palettes;
    // The values follow the order of ChangeSheet's fields. The old and new data have the same
    // type, so swapping them would still compile and would only turn the picture round.
    writeChangeSheet({request.folder, request.sheet, sprites, was.spriteData, now.spriteData,
                      bank[static_cast<std::size_t>(request.palette)], request.scale});
}

}  // namespace

ExitStatus runDiff(const DiffRequest& request) {
    // True when both or neither are given: --orig with OTHER is true == true, and no --orig
    // without OTHER is false == false. It stands before the try, so this error goes to the caller
    // instead of becoming a status here.
    if (request.orig == !request.other.empty()) {
        throw UsageError(request.orig ? "--orig takes the place of OTHER; give one or the other"
                                      : "name the other folder or sprite file, or compare with --orig");
    }
    try {
        const GameNames names = readGameNames(request.folder, request.names);
        // The game folder changes places: with --orig it is the new side, set against its own kept
        // originals, and with OTHER it is the old one.
        const GameSide was = request.orig ? originalSide(request.folder) : folderSide(request.folder);
        const GameSide now = request.orig ? folderSide(request.folder) : otherSide(request.other);
        const GameDifference difference = compareSides(was, now);
        // The picture comes before any text, so if it fails with a ToolError, standard output
        // holds no listing that looks like a finished answer.
        if (!request.sheet.empty()) {
            writeSheet(request, difference, was, now);
        }
        if (request.json) {
            printJson(difference, was, now, names);
        } else {
            printListing(difference, was, now, names);
        }
        return difference.empty() ? ExitStatus::success : ExitStatus::failure;
    } catch (const ToolError& error) {
        // Status 1 says "they differ", so trouble is 2, as for cmp and diff.
        std::fprintf(stderr, "%s: %s\n", programName.data(), error.what());
        return ExitStatus::usage;
    }
}
