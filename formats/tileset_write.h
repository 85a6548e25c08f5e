#pragma once
// A Tiled tileset (.tsx) for a sheet laid out on a grid: the tile size, the
// spacing between cells, the columns and the sheet picture it cuts. Each
// tile carries the number of the sprite it holds, and its name when it has
// one, as properties. The sheet's transparency is its picture's own (an
// index, exact where colours repeat), never a colour key, which would hide
// every entry of the same colour.

#include <optional>
#include <string>
#include <vector>

#include "formats/sheet_frame.h"

// The tileset's own properties, for import to read the sheet back as sheet
// wrote it: the palette, the transparent index, and a smaller sprite's place
// in its cell (as --align names them).
inline constexpr const char* tilesetPaletteProperty = "palette";
inline constexpr const char* tilesetTransparentProperty = "transparentIndex";
inline constexpr const char* tilesetAlignProperty = "align";
inline constexpr const char* alignTopLeftName = "topleft";
inline constexpr const char* alignCentreName = "centre";

struct TilesetMeta {
    std::string name;   // the tileset's name, shown in the editor
    std::string image;  // the sheet's file name, relative to the .tsx
    int imageWidth = 0;
    int imageHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int columns = 0;
    std::vector<int> sprites;              // the tiles' sprites, tile 0 first
    std::vector<std::string> spriteNames;  // theirs from the names file, or empty: a "name" property
    int palette = 0;
    std::optional<int> transparentIndex = {};
    CellAlign align = CellAlign::topLeft;
};

std::string tilesetXml(const TilesetMeta& meta);
