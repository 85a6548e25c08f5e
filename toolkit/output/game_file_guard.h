#pragma once
// The one rule that keeps the toolkit off the game's files: only import and
// import-palette change the game folder, and each of them only the files it
// means to. No other file the toolkit writes is, or leads by a link to, one
// of the game folder's files (a hard link counts: files are told apart by
// device and inode), and no output lies in the game folder or a folder
// inside it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct FileIdentity {
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The file a path leads to, through links; nothing when there is none.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

struct GameFolderEntry {
    std::string name;
    std::optional<FileIdentity> file;  // what the entry leads to; nothing for a link to nothing
};

// The game folder and its entries, as they were when the command started.
struct GameFileGuard {
    std::filesystem::path folder;
    std::optional<FileIdentity> folderIdentity;
    std::vector<GameFolderEntry> entries;
};

GameFileGuard guardGameFolder(const std::filesystem::path& folder);

// Throws UsageError when `outputFolder` is the game folder or lies inside it
// (through links too), whether or not it exists yet; the message names it
// as the user gave it (`named`: "-o out", "--tileset t/a.tsx", "edit").
void refuseOutputFolder(const GameFileGuard& guard, const std::filesystem::path& outputFolder,
                        const std::string& named);

// Throws ToolError when `path` is, or leads by a link to, one of the game
// folder's files, or a link that would make a new file in the game folder:
// most likely a mistake, named before anything is written. (The write itself
// would only replace the link: outputs never follow one.) The folder `path`
// is in has passed refuseOutputFolder.
void refuseGameFileOutput(const GameFileGuard& guard, const std::filesystem::path& path);

// For the import commands, which replace game files by renaming a new file
// over the one a name leads to: throws ToolError when the game file `path`
// is a link that leads to another of the game folder's files (Sprites.m2 to
// Sprites.sqz), which the replacement would overwrite.
void refuseLinkToOtherGameFile(const GameFileGuard& guard, const std::filesystem::path& path);
