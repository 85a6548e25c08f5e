#pragma once
// Writing back into a game folder. Each file is replaced whole by a rename in
// its own folder, so a reader (a running viewer) sees the old file or the new
// one; the first replacement keeps the old file beside it as NAME.orig, which
// later ones never touch.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

inline constexpr std::string_view keptOriginalSuffix = ".orig";

// A game file's whole content, to be rewritten with nothing lost: a file
// longer than any game file can be is refused rather than cut. Throws ToolError.
std::vector<std::uint8_t> readGameFile(const std::filesystem::path& path);

// A file with DOS's read-only attribute (as the viewer sees it) is never
// replaced. Throws ToolError naming it.
void refuseReadOnly(const std::filesystem::path& path);

// What replaceGameFile did besides the replacement.
enum class KeptOriginal { alreadyThere, keptNow };

// Replaces the file with `bytes`, keeping its permission bits; first keeps
// `oldBytes` as the .orig file when the folder has none (in any case).
// Throws ToolError naming the file and the failed step.
KeptOriginal replaceGameFile(const std::filesystem::path& path, std::span<const std::uint8_t> oldBytes,
                             std::span<const std::uint8_t> bytes);

// Replaces the file with `bytes`, keeping its permission bits, and nothing more.
void rewriteGameFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// path's name with the .orig suffix.
std::string keptOriginalName(const std::filesystem::path& path);
