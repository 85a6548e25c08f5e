#pragma once
// `mok2dump import`: edited pictures back into the game's sprite data.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/commands/selection.h"
#include "toolkit/commands/sheet_layout.h"
#include "toolkit/import/palette_import.h"
#include "toolkit/import/sprite_import.h"

// A palette file taken together with the pictures.
struct PaletteSave {
    std::optional<int> palette;  // nothing: its name gives none, so --palette N says which
    std::string file;
};

struct ImportRequest {
    std::string folder = ".";
    std::optional<int> palette;           // else each file's P digit
    std::optional<int> transparentIndex;  // else transparent pixels refused
    ColourOptions colours;
    bool dryRun = false;
    std::vector<std::string> sheets;  // atlases, read with the files
    std::vector<std::string> files;
    std::string names;                     // the names file; empty for the game folder's
    std::string sprites;                   // the sprites of the one file's frames, in order; empty for none
    CellAlign align = CellAlign::topLeft;  // where a smaller sprite sits on the frames' canvas
    // Palette files in the same import, all or nothing with the pictures, which
    // are matched against their colours (watch's burst), on a dry run too.
    std::vector<PaletteSave> paletteFiles;
    std::string command = "import";  // what the history lists the step as
};

// What an import did, for a caller that reports it in its own words (watch).
struct ImportOutcome {
    std::vector<std::string> problems;    // refused: nothing was written
    std::size_t problemCount = 0;         // as the lines count them ("and 541 more colours": 541)
    std::string hint;                     // the option that would take a refused file; may be empty
    std::vector<SpriteChange> changes;    // written, or on a dry run would be
    std::vector<std::string> written;     // "Sprites.sqz (the old one kept as Sprites.sqz.orig)"
    std::vector<PaletteChange> palettes;  // one for each palette file, in order; on a dry run, what would change
    std::vector<std::string> notes;       // on the palette files: "FILE: 20 colours; only the first 16 are taken"
    GameNames names;                      // the names file read, for the report
};

// Checks every picture, then writes the changed sprites, all or nothing,
// under the game folder's lock; prints nothing. Throws UsageError, or
// ToolError for the game folder or a write.
ImportOutcome importSprites(const ImportRequest& request);

// "import refused (2 problems); nothing was written"
std::string importRefusal(std::size_t problemCount);

// "37 pixels; 12 colours moved, the farthest #EA942A → entry 7 #E9932B, ΔE 0.9":
// what an import did to a sprite, after `pixels` ("37 pixels would change").
std::string changeReport(const SpriteChange& change, const std::string& pixels);

// Throws UsageError for --by-index with a --match other than exact.
void refuseMixedColourOptions(const ColourOptions& colours);

void runImport(const ImportRequest& request);
