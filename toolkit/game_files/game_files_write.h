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

#include "dos/posix/replace_file.h"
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
    // The bytes read at `before`, which the history keeps; empty for a new file
    // (a kept original).
    std::vector<std::uint8_t> was;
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

// The file, read as `old`, replaced by `bytes`, keeping its permission bits, and nothing more.
void addRewrite(GameFilesUpdate& update, const std::filesystem::path& path, const GameFileContent& old,
                std::span<const std::uint8_t> bytes);

// A commit in two halves, so that a caller can make other files whole (the
// history's) between them and put nothing in place unless all were made.
// Callers hold the ending signals (startWriting) from before the first half
// until after the second or the discard.
struct StagedGameFiles {
    std::vector<PreparedReplacement> made;
};

// Throws ToolError naming a file of the update that is a link to another of
// the game's files, which replacing it would overwrite; before anything is made.
void refuseLinksToOtherGameFiles(const FolderLock& lock, const GameFilesUpdate& update);

// Makes every file of the update whole beside its place, then checks that
// each is still the file that was read. Returns the failure's text, with
// nothing left, when any cannot be made (a full disk, a file-size limit), has
// changed, or a signal is held.
std::string stageGameFiles(const FolderLock& lock, const GameFilesUpdate& update, StagedGameFiles& staged);

// Puts every staged file in place; the failure's text, naming what was put in
// place before it, when a rename fails (something else is changing the folder).
std::string placeGameFiles(const GameFilesUpdate& update, StagedGameFiles& staged);

// Removes every temporary staged and not put in place.
void discardGameFiles(StagedGameFiles& staged);

// path's name with the .orig suffix.
std::string keptOriginalName(const std::filesystem::path& path);
