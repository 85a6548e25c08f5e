/*
 * Replaces a file by writing the bytes to a temporary, setting its mode and renaming it over the
 * target. The old file keeps its name and content until the rename, so a failed write does not
 * touch it.
 */
#pragma once
// Temporary: replacing a file by writing a temporary beside it and renaming,
// until the shared DOS host rules library is in the tree.

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

// The step a replacement stopped at; none means it went through.
enum class ReplaceStep { none, createTemporary, write, setMode, flush, rename };

struct ReplaceOutcome {
    ReplaceStep failedStep = ReplaceStep::none;
    int error = 0;
    bool succeeded() const { return failedStep == ReplaceStep::none; }
};

inline ReplaceOutcome writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                         unsigned permissions) {
    // The suffix is added to the whole path, so the temporary lies in the target's folder and the
    // rename stays within one directory.
    const std::filesystem::path temporary = path.string() + ".new";
    {
        // The stream lives in its own block so that it is closed before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return {ReplaceStep::createTemporary, errno};
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::filesystem::remove(temporary);
            return {ReplaceStep::write, errno};
        }
    }
    std::error_code error;
    std::filesystem::permissions(temporary, static_cast<std::filesystem::perms>(permissions), error);
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary);
        return {ReplaceStep::rename, error.value()};
    }
    return {};
}
