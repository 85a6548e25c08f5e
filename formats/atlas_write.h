#pragma once
// The JSON-hash atlas that `sheet` writes beside its picture, as sprite-sheet
// packers write it and game engines load it; formats/atlas_read.h reads it back.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/sheet_frame.h"

struct AtlasMeta {
    std::string image;  // the sheet's file name, without its folder
    int palette = 0;
    std::optional<int> transparentIndex;
    // Each frame's sprite's name from the names file, in the frames' order,
    // or empty; a frame with one carries it as "name".
    std::vector<std::string> spriteNames;
};

nlohmann::ordered_json atlasJson(const std::vector<SheetFrame>& frames, AtlasSize size, const AtlasMeta& meta);
