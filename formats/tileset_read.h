#pragma once
// A Tiled tileset read back as a sheet's atlas: the XML form (.tsx) that
// sheet --tileset writes, Tiled's JSON form (.tsj), and any tileset of one
// picture cut into equal cells. Each tile's sprite is its "sprite" property;
// a tileset whose tiles carry none gives sprite N in tile N, in the grid's
// order. The tileset's own properties give the palette, transparent index
// and alignment that sheet wrote; a hand-made tileset's sprites lie at
// their cells' top left.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/atlas_read.h"

struct TilesetTile {
    int id = 0;
    std::optional<int> sprite;  // its "sprite" property
    std::string name;           // its "name" property, for the names check
};

// What a tileset says, in either form, before it is made an atlas.
struct TilesetFields {
    std::string image;  // the picture, as a path from the tileset's folder
    std::optional<AtlasSize> imageSize;
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int margin = 0;
    std::optional<int> columns;
    std::optional<int> tileCount;
    std::vector<TilesetTile> tiles;
    std::optional<int> palette;
    std::optional<int> transparentIndex;
    CellAlign align = CellAlign::topLeft;
};

// The tileset's cells as atlas frames; problems for fields that make no grid.
// The problems its reader found come back alone, with no frame.
AtlasRead atlasOfTileset(const TilesetFields& fields, std::string_view fileLabel, std::vector<std::string> problems);

// A tileset's own property by name, as the atlas reader takes its meta data;
// a problem line for a value it cannot take. Shared by both forms.
void takeTilesetProperty(TilesetFields& fields, std::string_view name, std::string_view value,
                         std::vector<std::string>& problems, std::string_view fileLabel);
// A tile's property.
void takeTileProperty(TilesetTile& tile, std::string_view name, std::string_view value,
                      std::vector<std::string>& problems, std::string_view fileLabel);

// A tileset's number as written: decimal digits only, at most `largest`.
std::optional<int> tilesetNumber(std::string_view text, int largest);

// True for a text that is XML rather than JSON: its first thing is a tag.
bool looksLikeXml(std::string_view text);

// Tiled's XML tileset. Other XML (a Tiled map, an image collection, another
// document) is named by what it is, in one line. The page's build, which has
// no XML reader, says so in one line.
AtlasRead readTilesetXml(std::string_view text, std::string_view fileLabel);
