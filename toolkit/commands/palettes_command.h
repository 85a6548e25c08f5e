#pragma once
// `mok2dump palettes`: the ten palettes as files that editors load.

#include <string>
#include <vector>

#include "toolkit/commands/selection.h"

struct PalettesRequest {
    std::string folder = ".";
    std::string output;
    std::string format = "all";
    std::vector<int> palettes = allPalettes();
};

// The --format choice that writes every kind of palette file.
inline constexpr const char* allPaletteFormats = "all";

void runPalettes(const PalettesRequest& request);
