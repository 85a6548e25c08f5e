#pragma once
// DOS file services on the host (the programs it runs are command_runner.h's).
//
// Names are plain and relative to the current directory, and are looked up
// case-insensitively as DOS does: an existing SPRITES.SQZ satisfies
// "Sprites.sqz"; a new file takes the name as given. No operation returns an
// error: a failure ends the program through reportFatalError with the DOS
// message for it.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// An open file: a slot of the open-file table, so that endProgram can close
// whatever a failure left open.
struct ByteFile {
    int slot = -1;
};

// What opening does to the contents of a file that exists.
enum class ExistingContents { keep, discard };

// Opens for reading and writing, falling back to write-only, then read-only.
// A missing file is created empty; ExistingContents::discard empties an
// existing one.
ByteFile openByteFile(std::string_view name, ExistingContents existing);
std::int32_t fileLength(ByteFile file);

// Both reads give 0 for every byte beyond the end of the file: a short read
// is not a failure.
std::vector<std::uint8_t> readAt(ByteFile file, std::int32_t offset, std::int32_t count);
std::vector<std::uint8_t> readNext(ByteFile file, std::int32_t count);

// A disk that takes fewer bytes than given closes the file and ends with "Disk full".
void writeNext(ByteFile file, std::span<const std::uint8_t> bytes);
void closeFile(ByteFile file);

// Gives the file exactly these bytes, so that a reader, a full disk or a
// signal that ends the program meanwhile finds the old file or the new one,
// whole: the bytes go in under a temporary name that then takes the file's,
// and an existing file keeps its permissions. The file is this folder's own:
// a symbolic link or a hard link at the name is replaced by the new file, and
// the file it led to keeps its old bytes. A file that renaming would change
// in more than its bytes (a FIFO, one of another owner, one this
// process may not write) or that lies in a folder that takes no new name is
// rewritten in place instead, with the ending signals held until it is
// whole; a link in a folder that takes no new name is refused, and so is a
// device (block or character) at the name. The failures
// are those of opening with ExistingContents::discard and writing.
void replaceFileWhole(std::string_view name, std::span<const std::uint8_t> bytes);
void closeAllFiles();

// Removes the hidden temporaries of dumps (".S000P0.bmp.partial-XXXXXX") that
// a viewer killed outright left in the current folder, and only those: one
// that a live viewer is still writing is locked, and stays.
void removeLeftDumpTemporaries();
