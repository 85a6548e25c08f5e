#pragma once
// `mok2dump palettes`: the ten palettes as files that editors load.

#include <string>

struct PalettesRequest {
    std::string folder = ".";
    std::string output;
    std::string format = "all";
    std::string palette = "all";
};

// The --format choice that writes every kind of palette file.
inline constexpr const char* allPaletteFormats = "all";

void runPalettes(const PalettesRequest& request);
