#pragma once
// `mok2dump import`: edited pictures back into the game's sprite data, and
// `mok2dump import-palette`: a palette file back into the palette bank.

#include <string>
#include <vector>

struct ImportRequest {
    std::string folder = ".";
    int palette = -1;            // -1: each file's P digit
    int transparentIndex = -1;   // -1: transparent pixels refused
    bool dryRun = false;
    std::string sheet;           // an atlas in place of FILE...
    std::vector<std::string> files;
};

struct PaletteImportRequest {
    std::string folder = ".";
    int palette = 0;
    std::string file;
};

void runImport(const ImportRequest& request);

void runPaletteImport(const PaletteImportRequest& request);
