#pragma once
// `mok2dump import-palette`: a palette file back into the palette bank.

#include <string>

struct PaletteImportRequest {
    std::string folder = ".";
    int palette = 0;
    std::string file;
};

struct PaletteImportOutcome {
    int changedColours = 0;
    std::string written;  // the bank's name and note; empty when nothing changed
};

// Throws ToolError naming the file and the reason; prints only its notes on
// the file (colours past the 16th, colours the game shows otherwise).
PaletteImportOutcome importPalette(const PaletteImportRequest& request);

void runPaletteImport(const PaletteImportRequest& request);
