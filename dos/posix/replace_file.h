#pragma once
// Replacing a file's contents so that a reader sees the old file or the new
// one, never half of either, and a failure leaves the old one as it was.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

// The step at which a replacement failed.
enum class ReplaceStep { none, followLink, createTemporary, write, setMode, flush, rename };

struct ReplaceOutcome {
    ReplaceStep failedStep = ReplaceStep::none;
    int error = 0;  // the errno of that step
    bool succeeded() const { return failedStep == ReplaceStep::none; }
};

// Writes all the bytes to an open file, through short writes and
// interruptions; false on failure, with errno set (ENOSPC when the disk takes
// no more).
bool writeAllBytes(int descriptor, std::span<const std::uint8_t> bytes);

// Whether a replacement waits until the new file is on disk: what the user
// made by hand must survive a crash; a file the program can make again at
// once (a picture of the screen, a dump) need not cost a wait for the disk.
enum class Durability { flushed, unflushed };

// What a symbolic link at the name stands for: the file the user meant (the
// link is followed and stays), or something in the way of a file this
// program owns under that name (the link itself is replaced, and the file it
// leads to is never touched).
enum class LinkAtName { followed, replaced };

// Writes the bytes under a unique temporary name in the same folder, gives it
// these permission bits, flushes it to disk, renames it over `path` and
// flushes the folder, so that the new name survives a crash too (unflushed:
// neither flush, the rest the same). A symbolic link at `path` is followed,
// the file it leads to replaced (made, for a link to nothing) and the link
// kept, unless `links` says the link itself is replaced. On every failure the temporary
// is removed and the file is untouched (except a failed flush of the folder,
// which comes after the rename); the outcome says which step failed, so that
// each program words the message its own way.
ReplaceOutcome writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                  unsigned permissions, Durability durability = Durability::flushed,
                                  LinkAtName links = LinkAtName::followed);

// The same in two steps, for a program that puts several files in place
// together: every file made whole first, then all renamed. Each temporary is
// noted for endBySignal (dos/posix/ending_signals.h) until it is renamed or
// removed.
struct PreparedReplacement {
    std::filesystem::path temporary;  // made whole and flushed, not yet in place
    std::filesystem::path target;     // the file it replaces (through links)
    Durability durability = Durability::flushed;
    int notedSlot = -1;       // its note for a signal to remove it
    int lockDescriptor = -1;  // holds its lock until it is in place or removed
};

// The first step: the bytes under a temporary name beside the file `path`
// leads to (or beside `path` itself, for LinkAtName::replaced), as
// ".NAME.KIND-XXXXXX", given the permission bits and flushed to
// disk. On failure nothing is left and `prepared` is untouched.
ReplaceOutcome prepareReplacement(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                  unsigned permissions, std::string_view kind, PreparedReplacement& prepared,
                                  Durability durability = Durability::flushed, LinkAtName links = LinkAtName::followed);
// The second: the temporary renamed over its target, and the folder flushed.
// A failed rename leaves the temporary for discardReplacement.
ReplaceOutcome completeReplacement(const PreparedReplacement& prepared);
// The second step in two halves, for several files of one folder put in
// place together with one flush of the folder: the rename alone (a failed one
// leaves the temporary for discardReplacement), then the folder of `file`
// flushed, which makes every rename before it lasting.
ReplaceOutcome renameReplacement(const PreparedReplacement& prepared);
ReplaceOutcome flushFolderOf(const std::filesystem::path& file);
// Removes a temporary that will not be put in place.
void discardReplacement(const PreparedReplacement& prepared);
// A temporary prepared unflushed, flushed to disk now: for a file whose
// writing must not fail later (a full disk is found when it is prepared) but
// whose wait for the disk can come after other files are in place. Its
// completion then flushes the folder too.
ReplaceOutcome flushPreparedReplacement(PreparedReplacement& prepared);

// A temporary is locked (flock) from when it is made until it is renamed or
// removed, so that one whose writer was killed outright (SIGKILL, a crash) can
// be told from one still being written. Removes the temporary if it is a
// regular file that nobody holds locked, and says whether it did.
bool removeIfLeftBehind(const std::filesystem::path& temporary);

// The kind of temporary that writeFileReplacing makes: ".NAME.partial-XXXXXX".
inline constexpr std::string_view partialTemporaryKind = "partial";

// Whether a folder entry is a temporary of that kind, made by prepareReplacement.
bool isReplacementTemporary(std::string_view entry, std::string_view kind);

// The file that replacing `path` writes: `path` itself, or where the chain of
// symbolic links starting there ends. Empty, with errno set, for a chain that
// loops or cannot be read.
std::filesystem::path fileReplacedAt(const std::filesystem::path& path);

// DOS's read-only attribute on the host: a regular file without any write
// permission, even where root could write it anyway.
bool isReadOnlyMode(unsigned mode);
// The same for the file at `path` (through links); false when there is none.
bool isReadOnlyFile(const std::filesystem::path& path);

// The permission bits a new ordinary file gets here: read and write for all,
// less the process's umask.
unsigned newFilePermissions();
