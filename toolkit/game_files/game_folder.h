#pragma once
// A game folder read for the tools: the sprite data unpacked in memory (from
// the archive, or from an unpacked data file when there is no archive), the
// palette bank and the catalogue. Nothing in the folder is made or changed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game/game_file_names.h"
#include "formats/game/palette_bank_file.h"
#include "sprites/catalogue.h"

struct GameFolder {
    std::filesystem::path spriteSource;  // the archive or the data file read
    std::filesystem::path paletteSource;
    std::vector<std::uint8_t> spriteData;  // the data file's bytes; may be short
    // The archive's packed bytes as read, for telling at once whether it has
    // changed since; empty when the data came from the data file.
    std::vector<std::uint8_t> spriteArchive;
    PaletteBank palettes{};  // all zeros when only the sprites were read
    SpriteCatalogue catalogue{};
};

// The catalogue, built the first time it is asked for.
const SpriteCatalogue& builtCatalogue();

// The entry of `folder` that a DOS name stands for, matched without regard
// to case; nothing when the folder has none.
std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder, std::string_view name);

// Far more than any archive of the sprite data: a file this long is not one,
// and reading it whole would only cost memory before the codec refuses it.
inline constexpr std::size_t largestArchiveBytes = 4 * 1024 * 1024;

// The file's bytes, up to `limit` of them: what lies past the data the tools
// use is never read. Throws ToolError naming the file and the reason.
// Only a regular file is read: a folder, a FIFO or a device is refused.
std::vector<std::uint8_t> readFileStart(const std::filesystem::path& path, std::size_t limit);

// Throws ToolError naming the folder and the reason: no such folder, not
// one, or one that cannot be listed (Permission denied).
void requireFolder(const std::filesystem::path& folder);

// Far more than a picture of the largest size the readers take, an atlas of
// every sprite or a palette file: a longer file is refused unread.
inline constexpr std::size_t largestInputFileBytes = std::size_t{1} << 27;

// "LABEL: N bytes, more than the LIMIT the toolkit reads of such a file":
// the refusal of a file past the limit, said wherever its size is known first.
std::string tooLongToRead(const std::string& label, std::uintmax_t bytes, std::size_t limit);

// The whole file, or ToolError when it is longer than `limit`: a file the
// user hands the toolkit is read whole or not at all.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, std::size_t limit);

// The sprite archive (Sprites.sqz), or the unpacked data file (Sprites.m2).
enum class SpriteFileKind { archive, data };

// The sprite data that one file holds: the archive unpacked, or the data
// file's bytes as far as the sprites reach. Throws ToolError naming the file
// and the reason.
std::vector<std::uint8_t> readSpriteData(const std::filesystem::path& path, SpriteFileKind kind);

// The archive's bytes unpacked; throws ToolError naming it when it is damaged.
std::vector<std::uint8_t> unpackedArchive(const std::filesystem::path& path, std::span<const std::uint8_t> packed);

// Throws ToolError naming the folder or file and the reason: no such folder,
// no sprite data, no palette bank, a damaged archive, a file that cannot be read.
GameFolder readGameFolder(const std::filesystem::path& folder);

// The same without the palette bank, for a command that shows no colour.
GameFolder readGameSprites(const std::filesystem::path& folder);

// The pixels of one sprite, one colour index a byte, top row first; bytes
// the data lacks read as 0.
std::vector<std::uint8_t> spritePixels(const GameFolder& game, int sprite);
