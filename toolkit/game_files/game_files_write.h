#pragma once
// Writing back into a game folder, all or nothing. Every file an import
// writes is first made whole beside its place (a temporary, flushed to disk);
// only when all are made are they put in place, each by a rename in its own
// folder, so a reader (a running viewer) sees the old file or the new one.
// The first replacement of a file keeps the old one beside it as NAME.orig,
// which later ones never touch. Each file is checked, at the moment before
// the renames, to be still the one that was read: the lock keeps other
// imports out, and this keeps out every other writer.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/game_files/game_folder_lock.h"

inline constexpr std::string_view keptOriginalSuffix = ".orig";

// Which file a name leads to and the state of its content: a file replaced
// by a rename, or written in place, no longer has the same stamp.
struct FileStamp {
    bool exists = false;
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::filesystem::path& path);

struct GameFileContent {
    std::vector<std::uint8_t> bytes;
    FileStamp stamp;  // taken before the bytes were read
};

// A game file's whole content, to be rewritten with nothing lost: a file
// longer than any game file can be is refused rather than cut. Throws ToolError.
GameFileContent readGameFile(const std::filesystem::path& path);

// "PATH: changed since the import read it; nothing was written; run the import again"
std::string changedSinceRead(const std::filesystem::path& path);

// A file with DOS's read-only attribute (as the viewer sees it) is never
// replaced. Throws ToolError naming it.
void refuseReadOnly(const std::filesystem::path& path);

struct GameFileWrite {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    unsigned permissions = 0;
    FileStamp before;  // what must still be at `path` when it is replaced (nothing, for a new file)
};

// The files one import writes, in the order they are put in place (a kept
// original before the file it keeps), and a line for each to report.
struct GameFilesUpdate {
    std::vector<GameFileWrite> files;
    std::vector<std::string> report;  // "Sprites.sqz (the old one kept as Sprites.sqz.orig)"
};

// The file, read as `old`, replaced by `bytes`, keeping its permission bits;
// first its old bytes kept as its .orig file when the folder has none.
void addReplacement(GameFilesUpdate& update, const std::filesystem::path& path, const GameFileContent& old,
                    std::span<const std::uint8_t> bytes);

// The file replaced by `bytes`, keeping its permission bits, and nothing more.
void addRewrite(GameFilesUpdate& update, const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Makes every file of the update whole, checks that each is still the file
// that was read, then puts them all in place, under the folder's lock. When
// any cannot be made (a full disk, a file-size limit) or has changed, none
// is changed and ToolError names it, the step and the reason;
// a signal that would end the program meanwhile removes the temporaries
// first. A file that is a link to another of the game's files is refused
// before anything is made.
void commitGameFiles(const FolderLock& lock, const GameFilesUpdate& update);

// path's name with the .orig suffix.
std::string keptOriginalName(const std::filesystem::path& path);
