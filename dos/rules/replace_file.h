#pragma once
// Replacing a file's contents so that a reader sees the old file or the new
// one, never half of either, and a failure leaves the old one as it was.

#include <cstdint>
#include <filesystem>
#include <span>

// The step at which a replacement failed.
enum class ReplaceStep { none, createTemporary, write, setMode, flush, rename };

struct ReplaceOutcome {
    ReplaceStep failedStep = ReplaceStep::none;
    int error = 0;   // the errno of that step
    bool succeeded() const { return failedStep == ReplaceStep::none; }
};

// Writes the bytes under a unique temporary name in the same folder, gives it
// these permission bits, flushes it to disk and renames it over `path`. On
// every failure the temporary is removed and `path` is untouched; the outcome
// says which step failed, so that each program words the message its own way.
ReplaceOutcome writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                  unsigned permissions);

// The permission bits a new ordinary file gets here: read and write for all,
// less the process's umask.
unsigned newFilePermissions();
