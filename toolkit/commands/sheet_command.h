#pragma once
// `mok2dump sheet`: the sprites on one picture (an indexed PNG unless its name
// says another format), with a JSON atlas beside it; packed in rows, or on a
// grid of equal cells with a Tiled tileset.

#include <optional>
#include <string>

#include "toolkit/commands/sheet_layout.h"

struct SheetRequest {
    std::string folder = ".";
    std::string output;
    int palette = 0;
    std::string sprites;
    std::string names;  // the names file; empty for the game folder's
    int width = 512;
    int padding = 1;
    std::optional<int> transparentIndex;
    bool grid = false;
    std::optional<CellSize> cell;  // else the largest sprite's size
    CellAlign align = CellAlign::topLeft;
    std::string tileset;  // a .tsx for the grid; empty for none
};

void runSheet(const SheetRequest& request);
