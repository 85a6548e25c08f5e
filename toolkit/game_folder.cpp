/*
 * Loads a game folder into memory: the sprite data, unpacked if need be, and the palettes, each
 * with the path it came from. readGameFolder builds on readGameSprites, which checks the folder
 * first, so a missing folder or archive is reported before a missing palette file. Names are
 * looked up in any case, and spritePixels then decodes from the loaded data without going back to
 * the disk.
 */
#include "toolkit/game_folder.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include "dos/diet/diet_codec.h"
#include "dos/rules/dos_names.h"
#include "pc/planar.h"
#include "sprites/sprite_data.h"
#include "toolkit/tool_error.h"

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFileStart(const fs::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ToolError(path.string() + ": " + std::generic_category().message(errno));
    }
    std::error_code failure;
    const std::uintmax_t size = fs::file_size(path, failure);
    // The buffer takes the smaller of file size and limit: with a limit of 100, a file of 250
    // bytes gives its first 100 and one of 40 gives 40. When the size cannot be had, the limit
    // stands in for it.
    std::vector<std::uint8_t> bytes(failure ? limit : static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        throw ToolError(path.string() + ": cannot be read");
    }
    // A read that ends early is no error here; the buffer shrinks to what arrived, so no zero
    // padding passes for file content.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::optional<fs::path> findInFolder(const fs::path& folder, std::string_view name) {
    const std::optional<std::string> entry = findNameIgnoringCase(folder.string(), name);
    if (!entry) {
        return std::nullopt;
    }
    // The path carries the entry's own spelling, which a case-sensitive file system needs to open
    // it.
    return folder / *entry;
}

void requireFolder(const fs::path& folder) {
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        throw ToolError(folder.string() + ": " +
                        (fs::exists(folder, failure) ? "not a folder" : "no such folder"));
    }
}

GameFolder readGameSprites(const fs::path& folder) {
    requireFolder(folder);
    GameFolder game;
    buildCatalogue(game.catalogue);

    // The archive wins when both files are there; the unpacked data file is looked for only
    // without one.
    if (const auto archive = findInFolder(folder, spriteArchiveFileName)) {
        game.spriteSource = *archive;
        try {
            game.spriteData = diet::decompressFile(readFileStart(*archive, largestArchiveBytes));
        } catch (const diet::Error& error) {
            throw ToolError(archive->string() + ": damaged archive: " + error.what());
        }
    } else if (const auto unpacked = findInFolder(folder, spriteDataFileName)) {
        game.spriteSource = *unpacked;
        game.spriteData = readFileStart(*unpacked, spriteDataFileBytes);
    } else {
        throw ToolError((folder / spriteArchiveFileName).string() + ": no sprite archive (nor " +
                        std::string(spriteDataFileName) + ") in the folder");
    }
    return game;
}

GameFolder readGameFolder(const fs::path& folder) {
    GameFolder game = readGameSprites(folder);
    const auto palettes = findInFolder(folder, paletteBankFileName);
    if (!palettes) {
        throw ToolError((folder / paletteBankFileName).string() + ": no palette file in the folder");
    }
    game.paletteSource = *palettes;
    game.palettes = paletteBankFromBytes(readFileStart(*palettes, paletteBankBytes));
    return game;
}

std::vector<std::uint8_t> spritePixels(const GameFolder& game, int sprite) {
    // The sprite must be a valid index into the catalogue: the cast would turn -1 into a huge one.
    const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
    return decodeSpriteBlock(spriteBlockFromData(game.spriteData, entry), entry.width, entry.height);
}
