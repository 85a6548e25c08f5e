#pragma once
// Tiled's JSON tileset (.tsj), read from the atlas reader's parsed document:
// the same fields as the XML form, the same atlas made of them.

#include <string_view>

#include <nlohmann/json.hpp>

#include "formats/atlas_read.h"

// True for a document Tiled wrote as a tileset: "type": "tileset", or a tile
// size with a picture or tiles and no frames.
bool isTiledTileset(const nlohmann::json& root);

AtlasRead readTilesetJson(const nlohmann::json& root, std::string_view fileLabel);
