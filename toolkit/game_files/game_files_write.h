#pragma once
// Writing back into a game folder, all or nothing. Every file an import
// writes is first made whole beside its place (a temporary, flushed to disk);
// only when all are made are they put in place, each by a rename in its own
// folder, so a reader (a running viewer) sees the old file or the new one.
// The first replacement of a file keeps the old one beside it as NAME.orig,
// which later ones never touch.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/game_files/game_folder_lock.h"

inline constexpr std::string_view keptOriginalSuffix = ".orig";

// A game file's whole content, to be rewritten with nothing lost: a file
// longer than any game file can be is refused rather than cut. Throws ToolError.
std::vector<std::uint8_t> readGameFile(const std::filesystem::path& path);

// A file with DOS's read-only attribute (as the viewer sees it) is never
// replaced. Throws ToolError naming it.
void refuseReadOnly(const std::filesystem::path& path);

struct GameFileWrite {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    unsigned permissions = 0;
};

// The files one import writes, in the order they are put in place (a kept
// original before the file it keeps), and a line for each to report.
struct GameFilesUpdate {
    std::vector<GameFileWrite> files;
    std::vector<std::string> report;   // "Sprites.sqz (the old one kept as Sprites.sqz.orig)"
};

// The file replaced by `bytes`, keeping its permission bits; first `oldBytes`
// kept as its .orig file when the folder has none (in any case).
void addReplacement(GameFilesUpdate& update, const std::filesystem::path& path,
                    std::span<const std::uint8_t> oldBytes, std::span<const std::uint8_t> bytes);

// The file replaced by `bytes`, keeping its permission bits, and nothing more.
void addRewrite(GameFilesUpdate& update, const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Makes every file of the update whole, then puts them all in place, under
// the folder's lock. When any cannot be made (a full disk, a file-size
// limit), none is changed and ToolError names it, the step and the reason;
// a signal that would end the program meanwhile removes the temporaries
// first. A file that is a link to another of the game's files is refused
// before anything is made.
void commitGameFiles(const FolderLock& lock, const GameFilesUpdate& update);

// path's name with the .orig suffix.
std::string keptOriginalName(const std::filesystem::path& path);
