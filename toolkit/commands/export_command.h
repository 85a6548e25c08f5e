#pragma once
// `mok2dump export`: one file per sprite and palette, named as the viewer
// names its dumps, as indexed PNG or as the viewer's own BMP.

#include <optional>
#include <string>
#include <vector>

#include "formats/image_formats.h"
#include "toolkit/commands/selection.h"

struct ExportRequest {
    std::string folder = ".";
    std::string output;
    const ImageFormat* format = &defaultImageFormat();
    std::vector<int> palettes = allPalettes();
    std::string sprites;
    std::string names;   // the names file; empty for the game folder's
    bool named = false;  // the sprite's name in its file's name: S120P3-knight-walk-1.png
    std::optional<int> transparentIndex;
    int scale = 1;
    bool keepExisting = false;  // files already there stay as they are (watch --export)
    std::string outputNamed;    // the output folder as messages name it; "-o OUTPUT" when empty
};

void runExport(const ExportRequest& request);
