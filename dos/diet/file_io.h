#pragma once
// Whole-file reading, and writing that never leaves a partial result: the
// bytes go to a temporary file beside the target, which is renamed over it
// only once complete.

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

struct FileContents {
    std::vector<std::uint8_t> bytes;
    unsigned permissions = 0644;  // the mode bits, handed on to the result
};

// The name on disk that a DOS file name stands for: the path itself when it
// exists, else an entry of its folder equal to it but for letter case (a game
// folder copied from a DOS disc has upper-case names), else the path as given.
std::string dosNameOnDisk(const std::string& path);

// Throws FileError if the file cannot be read or is not a regular file of at
// most `maxBytes`.
FileContents readWholeFile(const std::string& path, std::size_t maxBytes);

// Throws FileError; on failure the target is as it was and no temporary is left.
void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        unsigned permissions);

}  // namespace diet
