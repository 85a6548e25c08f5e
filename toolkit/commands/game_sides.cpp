#include "toolkit/commands/game_sides.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <system_error>

#include "dos/rules/dos_names.h"
#include "formats/game/game_file_names.h"
#include "sprites/catalogue.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/import_history.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

PaletteBank readBank(const fs::path& path) { return paletteBankFromBytes(readFileStart(path, paletteBankBytes)); }

// A file is an archive or a data file by its name, as in a game folder;
// a kept original (Sprites.sqz.orig) by the name it keeps.
GameSide fileSide(const fs::path& path) {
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

// The kept copy of a game file, as the data it stands for: an archive
// unpacked, a data file as it is (unless an archive beside it is what the
// folder's sprites are), a palette bank read.
void takeKeptFile(GameSide& side, const fs::path& folder, const HistoryFile& file, bool takeDataFile) {
    const std::vector<std::uint8_t> bytes = keptBytes(folder, file);
    const std::string label = (folder / std::string(historyFolderName) / file.kept).string();
    if (sameNameIgnoringCase(file.name, spriteArchiveFileName)) {
        side.spritesLabel = label;
        side.spriteData = unpackedArchive(label, bytes);
    } else if (sameNameIgnoringCase(file.name, spriteDataFileName) && takeDataFile) {
        side.spritesLabel = label;
        side.spriteData.assign(
            bytes.begin(), bytes.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(bytes.size()), spriteDataFileBytes));
    } else if (sameNameIgnoringCase(file.name, paletteBankFileName)) {
        side.palettesLabel = label;
        side.palettes = paletteBankFromBytes(bytes);
    }
}

}  // namespace

GameSide folderSide(const fs::path& folder) {
    const GameFolder game = readGameFolder(folder);
    return {game.spriteSource.string(), game.spriteData, game.paletteSource.string(), game.palettes};
}

// The folder as it was before its first import: each file's .orig, or the
// file itself where none was ever replaced.
GameSide originalSide(const fs::path& folder) {
    const GameFolder game = readGameFolder(folder);
    GameSide side{game.spriteSource.string(), game.spriteData, game.paletteSource.string(), game.palettes};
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

GameSide otherSide(const fs::path& other) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(other, error))) {
        throw ToolError(other.string() + ": no such folder or file");
    }
    return fs::is_directory(other, error) ? folderSide(other) : fileSide(other);
}

std::string sideText(const GameSide& side) {
    return side.palettes ? side.spritesLabel + ", " + side.palettesLabel : side.spritesLabel;
}

GameSide sideAfterStep(const fs::path& folder, int step) {
    const History history = readHistory(folder);
    // The step before the oldest kept is the folder as it was before them all.
    const bool known = std::any_of(history.steps.begin(), history.steps.end(),
                                   [step](const HistoryStep& s) { return s.number == step || s.number == step + 1; });
    if (!known) {
        throw ToolError(folder.string() + ": the history has no step " + std::to_string(step) + " (see history -C " +
                        folder.string() + ")");
    }
    GameSide side = folderSide(folder);
    const bool takeDataFile = !findInFolder(folder, spriteArchiveFileName);
    for (const HistoryFile& file : filesAfterStep(history, step)) {
        takeKeptFile(side, folder, file, takeDataFile);
    }
    return side;
}

std::vector<std::vector<std::uint8_t>> earlierSpriteData(const fs::path& folder) {
    std::vector<std::vector<std::uint8_t>> copies;
    // A damaged copy only leaves fewer to search: each is read on its own.
    const auto take = [&copies](const auto& read) {
        try {
            std::vector<std::uint8_t> data = read();
            if (!data.empty()) {
                copies.push_back(std::move(data));
            }
        } catch (const ToolError&) {}
    };
    take([&folder] { return originalSide(folder).spriteData; });
    History history;
    try {
        history = readHistory(folder);
    } catch (const ToolError&) {}
    for (const HistoryStep& step : history.steps) {
        for (const HistoryFile& file : step.files) {
            take([&folder, &file] {
                GameSide side;
                takeKeptFile(side, folder, file, true);
                return std::move(side.spriteData);
            });
        }
    }
    return copies;
}
