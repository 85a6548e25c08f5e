#pragma once
// A fresh temporary folder that the test runs in, removed afterwards.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ScratchDir {
    std::filesystem::path path;
    std::filesystem::path previous;
};

// Makes a folder under the system's temporary directory and enters it.
ScratchDir enterScratchDir();
// Leaves it for the folder the test started in, and removes it.
void leaveScratchDir(ScratchDir& dir);

void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);
