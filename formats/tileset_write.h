#pragma once
// A Tiled tileset (.tsx) for a sheet laid out on a grid: the tile size, the
// spacing between cells, the columns and the sheet picture it cuts. Each
// tile carries the number of the sprite it holds, as a property.

#include <optional>
#include <string>
#include <vector>

#include "formats/game/colour.h"

struct TilesetMeta {
    std::string name;   // the tileset's name, shown in the editor
    std::string image;  // the sheet's file name, relative to the .tsx
    int imageWidth = 0;
    int imageHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int columns = 0;
    std::vector<int> sprites;                 // the tiles' sprites, tile 0 first
    std::optional<Colour> transparentColour;  // the editor's colour key
};

std::string tilesetXml(const TilesetMeta& meta);
