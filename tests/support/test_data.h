#pragma once
// Small, made-up inputs for the tests.

#include <cstdint>
#include <vector>

// A whole sprite data file (156,984 bytes) of a fixed byte pattern.
std::vector<std::uint8_t> patternSpriteData();

// Ten palettes whose every byte differs from its neighbours' (640 bytes).
std::vector<std::uint8_t> patternPaletteFile();
