#pragma once
// The history of imports: every commit into a game folder (import,
// import-palette, each import of watch, undo) keeps the game files it
// replaces, so that the folder can be put back as it was after any step.
// It lives beside the game files under one hidden name, a folder holding an
// index and one file a kept game file. Only the holder of the folder's lock
// writes it. A history that cannot be read (damaged, or from a newer
// version) is named and left alone, and never stops an import.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder_lock.h"

inline constexpr std::string_view historyFolderName = ".mok2dump-history";
inline constexpr std::string_view historyIndexName = "index.json";
// The oldest step is dropped when a new one would make more than either.
inline constexpr std::size_t historyStepLimit = 32;
inline constexpr std::size_t historyByteLimit = std::size_t{8} << 20;

// One game file as it was just before a step replaced it.
struct HistoryFile {
    std::string name;  // the game file's name as the folder spells it: Sprites.sqz
    std::string kept;  // the history's file that holds it
    std::size_t bytes = 0;
    std::uint64_t crc = 0;  // a checksum of the bytes
};

struct HistoryStep {
    int number = 0;
    std::int64_t time = 0;  // seconds since 1970, UTC
    std::string command;    // import, import-palette, watch, undo
    std::string changed;    // "1 sprite (3 pixels)"
    std::optional<int> to;  // an undo: the step the folder was put back to
    // The import whose result the folder holds after this step: its own
    // number, or for an undo the one it went back to. A plain undo goes to
    // just before it.
    int position = 0;
    std::vector<HistoryFile> files;
};

struct History {
    std::vector<HistoryStep> steps;
    int nextNumber = 1;
};

// The folder's history; an empty one when there is none. Throws ToolError
// naming it when it is damaged, from a newer version, or not a folder.
History readHistory(const std::filesystem::path& gameFolder);

// The command line names the command that each step is listed under.
void setHistoryCommand(std::string_view command);

// An undo tells the step it commits which step it goes back to, and the
// position that leaves the folder at.
void noteUndoStep(int to, int position);

// What the commit will record, taken before its renames: the old bytes of
// each game file the update replaces, and the new ones in the update (which
// must outlive it). What changed is worked out once the files are in place,
// so that a running viewer sees them no later for the history.
struct PendingHistoryStep {
    std::vector<HistoryFile> files;
    std::vector<std::vector<std::uint8_t>> oldBytes;
    std::vector<std::span<const std::uint8_t>> newBytes;
};

// Never throws: a file that cannot be read leaves the step unrecorded, said in a line.
PendingHistoryStep pendingHistoryStep(const GameFilesUpdate& update);

// Adds the step once the update is in place, dropping the oldest steps past
// the limits (said in a line). Never throws: a failure is said in a line,
// the history left as it was.
void recordHistoryStep(const FolderLock& lock, const PendingHistoryStep& step);

// The bytes that the history keeps of one game file, checked against their
// length and checksum. Throws ToolError naming the file when they differ.
std::vector<std::uint8_t> keptBytes(const std::filesystem::path& gameFolder, const HistoryFile& file);

// Each game file as it was just after step `to` (or before the oldest step,
// for one less than its number): the earliest record of it after that step.
// Files no later step replaced are not in the answer.
std::vector<HistoryFile> filesAfterStep(const History& history, int to);

// The files that put the folder back as it was just after step `to`, each
// kept copy read and checked first, and only those that differ from the
// folder's; a data file beside the archive (a viewer is running) follows the
// archive, as on import. Throws ToolError naming a file that is damaged,
// read-only or gone.
GameFilesUpdate undoUpdate(const std::filesystem::path& gameFolder, const History& history, int to);

// A step's time (seconds since the epoch) in local time, in strftime's FORMAT.
std::string stepTimeText(std::int64_t time, const char* format);
// "import", or for an undo "undo to 3".
std::string stepTitle(const HistoryStep& step);
