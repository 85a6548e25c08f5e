#pragma once
// Where the tools put what they make: plain files in an output folder, never
// in the game folder nor on one of its files. A failed write leaves no
// partial file behind, nor does Ctrl+C.

#include <cstdint>
#include <filesystem>
#include <span>

#include "toolkit/game_files/game_file_guard.h"

// Makes the folder (and its parents) if missing. Throws ToolError naming it
// and the reason when it cannot be made or is not a folder.
void makeOutputFolder(const std::filesystem::path& folder);

// Writes the file whole, replacing an old one (through a link, as an editor
// saves). A file that turns out to be one of the game folder's files is left
// as it was and ToolError says so; on another failure the partial file is
// removed and ToolError names the file and the reason. A signal that ends the
// program (Ctrl+C, Ctrl+\, a hang-up, a kill) removes the files being written
// before it ends the program the way it would have anyway.
void writeOutputFile(const GameFileGuard& guard, const std::filesystem::path& path,
                     std::span<const std::uint8_t> bytes);

// The same for a file that must be new: a file or link already under the
// name is kept as it is, and the answer is false.
bool writeNewOutputFile(const GameFileGuard& guard, const std::filesystem::path& path,
                        std::span<const std::uint8_t> bytes);

// Removes a file this run wrote, when a later step of the same result failed.
void removeOutputFile(const std::filesystem::path& path);
