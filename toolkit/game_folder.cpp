#include "toolkit/game_folder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "dos/diet/diet_codec.h"
#include "dos/dos_names.h"
#include "sprites/sprite_data.h"
#include "toolkit/planar_stand_in.h"
#include "toolkit/tool_error.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ToolError(path.string() + ": " + std::strerror(errno));
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw ToolError(path.string() + ": cannot be read");
    }
    return bytes;
}

}  // namespace

std::optional<fs::path> findInFolder(const fs::path& folder, std::string_view name) {
    std::error_code failure;
    if (fs::is_regular_file(folder / name, failure)) {
        return folder / name;
    }
    // Of several spellings the least in byte order wins, whatever order the
    // folder lists them in.
    std::optional<std::string> chosen;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
        const std::string leaf = entry.path().filename().string();
        if (sameNameIgnoringCase(leaf, name) && entry.is_regular_file(failure) && (!chosen || leaf < *chosen)) {
            chosen = leaf;
        }
    }
    if (!chosen) {
        return std::nullopt;
    }
    return folder / *chosen;
}

GameFolder readGameFolder(const fs::path& folder) {
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        throw ToolError(folder.string() + ": " +
                        (fs::exists(folder, failure) ? "not a folder" : "no such folder"));
    }
    GameFolder game;
    buildCatalogue(game.catalogue);

    if (const auto archive = findInFolder(folder, spriteArchiveFileName)) {
        game.spriteSource = *archive;
        try {
            game.spriteData = diet::decompressFile(readWholeFile(*archive));
        } catch (const diet::Error& error) {
            throw ToolError(archive->string() + ": damaged archive: " + error.what());
        }
    } else if (const auto unpacked = findInFolder(folder, spriteDataFileName)) {
        game.spriteSource = *unpacked;
        game.spriteData = readWholeFile(*unpacked);
    } else {
        throw ToolError((folder / spriteArchiveFileName).string() + ": no sprite archive (nor " +
                        std::string(spriteDataFileName) + ") in the folder");
    }

    const auto palettes = findInFolder(folder, paletteBankFileName);
    if (!palettes) {
        throw ToolError((folder / paletteBankFileName).string() + ": no palette file in the folder");
    }
    game.paletteSource = *palettes;
    game.palettes = paletteBankFromBytes(readWholeFile(*palettes));
    return game;
}

std::vector<std::uint8_t> spritePixels(const GameFolder& game, int sprite) {
    const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
    return decodeSpriteBlock(spriteBlockFromData(game.spriteData, entry), entry.width, entry.height);
}
