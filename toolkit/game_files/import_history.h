#pragma once
// The history of imports: every commit into a game folder (import,
// import-palette, each import of watch, undo) keeps the game files it
// replaces, so that the folder can be put back as it was after any step.
// It lives beside the game files under one hidden name, a folder holding an
// index and one file a kept game file. Only the holder of the folder's lock
// writes it, in two halves around the game files' renames, so that a step
// that cannot be written stops the commit before anything is in place. A
// history that cannot be read (damaged, or from a newer version) is named and
// left alone, and never stops an import.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/posix/replace_file.h"
#include "toolkit/game_files/game_folder_lock.h"

inline constexpr std::string_view historyFolderName = ".mok2dump-history";
inline constexpr std::string_view historyIndexName = "index.json";
// The oldest step is dropped when a new one would make more than either.
inline constexpr std::size_t historyStepLimit = 32;
inline constexpr std::size_t historyByteLimit = std::size_t{8} << 20;

// A file's length and a checksum of its bytes.
struct FileSum {
    std::size_t bytes = 0;
    std::uint64_t crc = 0;
    bool operator==(const FileSum&) const = default;
};

FileSum sumOf(std::span<const std::uint8_t> bytes);

// One game file as it was just before a step replaced it, and as the step left it.
struct HistoryFile {
    std::string name;  // the game file's name as the folder spells it: Sprites.sqz
    std::string kept;  // the history's file that holds it
    std::size_t bytes = 0;
    std::uint64_t crc = 0;  // a checksum of the bytes
    // What the step put in its place; nothing in a step recorded before the
    // history noted it.
    std::optional<FileSum> left;
};

struct HistoryStep {
    int number = 0;
    std::int64_t time = 0;     // seconds since 1970, UTC
    std::string command;       // import, import-palette, watch, undo
    std::string changed;       // "1 sprite (3 pixels)"
    std::vector<int> sprites;  // those it changed, in number order; none known in a step recorded before
    std::optional<int> to;     // an undo: the step the folder was put back to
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

// One game file a step replaces: the bytes it had and the bytes it gets.
struct ReplacedGameFile {
    std::string name;  // as the folder spells it
    std::span<const std::uint8_t> was;
    std::span<const std::uint8_t> now;
};

// A step to add, as the commit's plan gives it.
struct NewHistoryStep {
    std::string command;       // import, import-palette, watch, undo, apply NAME
    std::string changed;       // "1 sprite (3 pixels)"
    std::vector<int> sprites;  // the sprites it changes, in number order
    // An undo: the step it goes back to, and the position that leaves the folder at.
    std::optional<int> undoTo;
    int undoPosition = 0;
    // Every file the commit replaces; the history keeps only the game's own,
    // and not the data file beside an archive, which is made again from it.
    std::vector<ReplacedGameFile> files;
};

// A step written but not yet listed: its kept files and the new index under
// temporary names in the history's folder.
struct StagedHistoryStep {
    bool staged = false;  // false: nothing to record, or a history left alone
    std::filesystem::path folder;
    bool madeFolder = false;  // the history's folder was made for this step
    History before;
    History after;
    std::vector<PreparedReplacement> kept;
    PreparedReplacement index;
    std::vector<HistoryStep> dropped;  // the oldest, past the limits
};

// The first half of recording a step, made before any game file is put in
// place: every byte written, so that a full disk is found here. A history
// that cannot be read (damaged, newer, not a folder) is named in a line and
// left alone, and nothing is staged. Returns the failure's text, with
// nothing of the step left, when a kept file or the index cannot be written:
// the commit then puts nothing in place.
std::string stageHistoryStep(const FolderLock& lock, const NewHistoryStep& step, StagedHistoryStep& staged);

// The second half, once the game files are in place (a running viewer sees
// them without waiting for the history's disk): each kept file flushed and
// put in place, then the index, so that the index never names a file that a
// crash could lose; what the index no longer names is removed, and each
// dropped step said in a line. A failure is said in a line.
void placeHistoryStep(StagedHistoryStep& staged);

// Removes what a staged step made, for a commit that puts nothing in place.
void discardHistoryStep(StagedHistoryStep& staged);

// Each game file as the newest step that replaced it left it, where the
// history noted that: what the folder holds unless another program changed it.
std::vector<HistoryFile> filesAsLeft(const History& history);

// The bytes that the history keeps of one game file, checked against their
// length and checksum. Throws ToolError naming the file when they differ.
std::vector<std::uint8_t> keptBytes(const std::filesystem::path& gameFolder, const HistoryFile& file);

// Each game file as it was just after step `to` (or before the oldest step,
// for one less than its number): the earliest record of it after that step.
// Files no later step replaced are not in the answer.
std::vector<HistoryFile> filesAfterStep(const History& history, int to);

// A step's time (seconds since the epoch) in local time, in strftime's FORMAT.
std::string stepTimeText(std::int64_t time, const char* format);
// "import", or for an undo "undo to 3".
std::string stepTitle(const HistoryStep& step);
