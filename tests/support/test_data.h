#pragma once
// Small, made-up inputs for the tests.

#include <cstdint>
#include <functional>
#include <vector>

// A whole sprite data file (156,984 bytes) of a fixed byte pattern.
std::vector<std::uint8_t> patternSpriteData();

// Ten palettes whose every byte differs from its neighbours' (640 bytes).
std::vector<std::uint8_t> patternPaletteFile();

// The planar block of a width x height sprite whose pixel (x, y) has
// colour pixelAt(x, y).
std::vector<std::uint8_t> planarBlock(int width, int height,
                                      const std::function<int(int x, int y)>& pixelAt);
