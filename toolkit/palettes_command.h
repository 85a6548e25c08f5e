#pragma once
// `mok2dump palettes`: the ten palettes as files that editors load.

#include <string>

#include <CLI/CLI.hpp>

struct PalettesRequest {
    std::string folder = ".";
    std::string output;
    std::string format = "all";
    std::string palette = "all";
};

CLI::App* addPalettesCommand(CLI::App& app, PalettesRequest& request);
void runPalettes(const PalettesRequest& request);
