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
#include "formats/game/indexed_image.h"
#include "formats/game/message_text.h"
#include "formats/game/sprite_data_file.h"
#include "formats/image_formats.h"
#include "pc/planar.h"
#include "toolkit/game_files/game_diff.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/import/sprite_import.h"
#include "toolkit/output/game_file_guard.h"
#include "toolkit/output/output_files.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr int sheetGap = 1;

// One side of the comparison: its sprite data, and its palettes when it is
// a folder.
struct DiffSide {
    std::string spritesLabel;
    std::vector<std::uint8_t> spriteData;
    std::string palettesLabel;
    std::optional<PaletteBank> palettes;
};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

DiffSide folderSide(const fs::path& folder) {
    const GameFolder game = readGameFolder(folder);
    return {game.spriteSource.string(), game.spriteData, game.paletteSource.string(), game.palettes};
}

PaletteBank readBank(const fs::path& path) { return paletteBankFromBytes(readFileStart(path, paletteBankBytes)); }

// The folder as it was before its first import: each file's .orig, or the
// file itself where none was ever replaced.
DiffSide originalSide(const fs::path& folder) {
    const GameFolder game = readGameFolder(folder);
    DiffSide side{game.spriteSource.string(), game.spriteData, game.paletteSource.string(), game.palettes};
    if (const auto kept = findInFolder(folder, keptOriginalName(game.spriteSource))) {
        const bool archive =
            lowerCase(game.spriteSource.filename().string()) == lowerCase(std::string(spriteArchiveFileName));
        side.spritesLabel = kept->string();
        side.spriteData = readSpriteData(*kept, archive ? SpriteFileKind::archive : SpriteFileKind::data);
    }
    if (const auto kept = findInFolder(folder, keptOriginalName(game.paletteSource))) {
        side.palettesLabel = kept->string();
        side.palettes = readBank(*kept);
    }
    return side;
}

// A file is an archive or a data file by its name, as in a game folder;
// a kept original (Sprites.sqz.orig) by the name it keeps.
DiffSide fileSide(const fs::path& path) {
    std::string name = lowerCase(path.filename().string());
    if (endsWith(name, keptOriginalSuffix)) {
        name.resize(name.size() - keptOriginalSuffix.size());
    }
    std::optional<SpriteFileKind> kind;
    if (endsWith(name, lowerCase(fs::path(spriteArchiveFileName).extension().string()))) {
        kind = SpriteFileKind::archive;
    } else if (endsWith(name, lowerCase(fs::path(spriteDataFileName).extension().string()))) {
        kind = SpriteFileKind::data;
    }
    if (!kind) {
        throw ToolError(path.string() + ": not a game folder, a sprite archive (" + std::string(spriteArchiveFileName) +
                        ") or a sprite data file (" + std::string(spriteDataFileName) + ")");
    }
    return {path.string(), readSpriteData(path, *kind), {}, std::nullopt};
}

DiffSide otherSide(const fs::path& other) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(other, error))) {
        throw ToolError(other.string() + ": no such folder or file");
    }
    return fs::is_directory(other, error) ? folderSide(other) : fileSide(other);
}

GameDifference compareSides(const DiffSide& was, const DiffSide& now) {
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

std::string sideText(const DiffSide& side) {
    return side.palettes ? side.spritesLabel + ", " + side.palettesLabel : side.spritesLabel;
}

void printListing(const GameDifference& difference, const DiffSide& was, const DiffSide& now) {
    if (difference.empty()) {
        return;
    }
    std::printf("--- %s\n+++ %s\n", printable(sideText(was)).c_str(), printable(sideText(now)).c_str());
    for (const SpriteDifference& sprite : difference.sprites) {
        std::printf("sprite %d: %d %s in %s at %d, %d\n", sprite.sprite, sprite.pixels,
                    sprite.pixels == 1 ? "pixel" : "pixels", sizeText(sprite.width, sprite.height).c_str(), sprite.x,
                    sprite.y);
    }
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
    if (difference.dataBytesWas != difference.dataBytesNow) {
        std::printf("sprite data: %zu bytes -> %zu bytes\n", difference.dataBytesWas, difference.dataBytesNow);
    }
    std::printf("differ: %s\n", differenceSummary(difference).c_str());
}

nlohmann::ordered_json sideJson(const DiffSide& side) {
    return {{"sprites", side.spritesLabel},
            {"palettes", side.palettes ? nlohmann::ordered_json(side.palettesLabel) : nlohmann::ordered_json()}};
}

void printJson(const GameDifference& difference, const DiffSide& was, const DiffSide& now) {
    nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
    for (const SpriteDifference& s : difference.sprites) {
        sprites.push_back(
            {{"sprite", s.sprite}, {"pixels", s.pixels}, {"x", s.x}, {"y", s.y}, {"w", s.width}, {"h", s.height}});
    }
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

IndexedImage spriteImage(std::span<const std::uint8_t> data, int sprite) {
    const SpriteEntry& entry = builtCatalogue()[static_cast<std::size_t>(sprite)];
    return {
        entry.width, entry.height,
        decodeSpriteBlock(spriteBlockFromData(data, entry.offset, spriteByteCount(entry)), entry.width, entry.height)};
}

// One row a changed sprite, old on the left and new on the right.
IndexedImage changedSpritesPicture(const GameDifference& difference, const DiffSide& was, const DiffSide& now) {
    int widest = 0;
    int height = 0;
    for (const SpriteDifference& s : difference.sprites) {
        const SpriteEntry& entry = builtCatalogue()[static_cast<std::size_t>(s.sprite)];
        widest = std::max<int>(widest, entry.width);
        height += entry.height + (height == 0 ? 0 : sheetGap);
    }
    IndexedImage picture = blankImage(2 * widest + sheetGap, height, 0);
    int top = 0;
    for (const SpriteDifference& s : difference.sprites) {
        pasteImage(picture, spriteImage(was.spriteData, s.sprite), 0, top);
        pasteImage(picture, spriteImage(now.spriteData, s.sprite), widest + sheetGap, top);
        top += builtCatalogue()[static_cast<std::size_t>(s.sprite)].height + sheetGap;
    }
    return picture;
}

void writeSheet(const DiffRequest& request, const GameDifference& difference, const DiffSide& was,
                const DiffSide& now) {
    const fs::path path(request.sheet);
    const ImageFormat* format = imageFormatOfFile(path.filename().string());
    if (format == nullptr) {
        throw UsageError("--sheet " + request.sheet + ": name the picture " + imageFileNames());
    }
    if (difference.sprites.empty()) {
        return;
    }
    const GameFileGuard guard = guardGameFolder(request.folder);
    const std::string named = "--sheet " + request.sheet;
    refuseOutputFolder(guard, path.parent_path(), named);
    refuseGameFileOutput(guard, path);
    // The colours of the folder's own palette, the new side's where it has one.
    const PaletteBank& bank = now.palettes ? *now.palettes : *was.palettes;
    const IndexedImage picture = enlargedImage(changedSpritesPicture(difference, was, now), request.scale);
    const OutputFolder folder(guard, path.parent_path(), named);
    writeOutputFile(folder, path.filename().string(),
                    format->write(picture, bank[static_cast<std::size_t>(request.palette)], std::nullopt));
}

}  // namespace

ExitStatus runDiff(const DiffRequest& request) {
    if (request.orig == !request.other.empty()) {
        throw UsageError(request.orig ? "--orig takes the place of OTHER; give one or the other"
                                      : "name the other folder or sprite file, or compare with --orig");
    }
    try {
        const DiffSide was = request.orig ? originalSide(request.folder) : folderSide(request.folder);
        const DiffSide now = request.orig ? folderSide(request.folder) : otherSide(request.other);
        const GameDifference difference = compareSides(was, now);
        if (!request.sheet.empty()) {
            writeSheet(request, difference, was, now);
        }
        if (request.json) {
            printJson(difference, was, now);
        } else {
            printListing(difference, was, now);
        }
        return difference.empty() ? ExitStatus::success : ExitStatus::failure;
    } catch (const ToolError& error) {
        // Status 1 says "they differ", so trouble is 2, as for cmp and diff.
        std::fprintf(stderr, "%s: %s\n", programName.data(), error.what());
        return ExitStatus::usage;
    }
}
