#pragma once
// Whole-file reading, and writing that never leaves a partial result: the
// bytes go to a temporary file beside the target, which is renamed over it
// only once complete (the shared rule of dos/posix/replace_file.h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace diet {

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a result will replace: the file at the end of the output's symbolic
// links (the user named the link, not a wish to lose it), and the mode the
// result gets: an existing file's own, or the ordinary mode of a new file (the
// umask's), never the input's.
// An output that exists and is a FIFO or a character device (a pipe to
// another program, /dev/null) is written into as it is, never replaced by a
// regular file.
struct OutputTarget {
    std::string path;
    unsigned permissions = 0;
    bool writtenThrough = false;
    bool standardOutput = false;  // the pipe or device that standard output is
};

// The name on disk that a DOS file name stands for: the path itself when it
// exists, else an entry of its folder equal to it but for letter case (a game
// folder copied from a DOS disc has upper-case names), else the path as given.
std::string dosNameOnDisk(const std::string& path);

// Throws FileError if the file cannot be read or is not a regular file of at
// most `maxBytes`.
std::vector<std::uint8_t> readWholeFile(const std::string& path, std::size_t maxBytes);

// Whether a symbolic link at the output may lead out of the output's folder:
// one named by -O is followed only within it unless the user asks, so that a
// link planted in a folder (a game folder from elsewhere) cannot have the
// result land on a file outside it.
enum class LinksOut { refused, followed };

// A name that leads to a pipe or a character device (/dev/stdout, /dev/fd/N,
// /dev/null) is written into as it is. Throws FileError for a file nobody may
// write (DOS's read-only attribute: such a file is never replaced, by root
// neither), a link that loops, a link out of the folder that `linksOut`
// refuses, or an existing output that is neither a regular file, a FIFO nor a
// character device (a folder, a disk, a socket).
OutputTarget prepareOutput(const std::string& path, LinksOut linksOut);

// Throws FileError; on failure the target is as it was and no temporary is
// left. A FIFO nobody reads is refused rather than waited on. A write refused for want of room or by the file-size limit says "Disk full".
void writeFileReplacing(const OutputTarget& target, std::span<const std::uint8_t> bytes);

}  // namespace diet
