#pragma once
// Where the tools put what they make: plain files in an output folder. A
// failed write leaves no partial file behind.

#include <cstdint>
#include <filesystem>
#include <span>

// Makes the folder (and its parents) if missing. Throws ToolError naming it
// and the reason when it cannot be made or is not a folder.
void makeOutputFolder(const std::filesystem::path& folder);

// Writes the file whole, replacing an old one. On failure the partial file is
// removed and ToolError names the file and the reason.
void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Removes a file this run wrote, when a later step of the same result failed.
void removeOutputFile(const std::filesystem::path& path);
