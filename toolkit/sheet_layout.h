#pragma once
// A sprite sheet's layout and its atlas: sprites in number order, left to
// right in rows (shelves) that wrap at the sheet's width, `padding` pixels
// apart. The layout depends on nothing but its arguments, so a sheet can be
// made again, compared and read back.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sprites/catalogue.h"
#include "toolkit/sheet_frame.h"

struct SheetLayout {
    int width = 0;    // the sheet's width as asked for
    int height = 0;   // the bottom of the last row
    std::vector<SheetFrame> frames;
};

// Throws UsageError when a sprite is wider than the sheet.
SheetLayout layOutSheet(const SpriteCatalogue& catalogue, const std::vector<int>& sprites, int sheetWidth,
                        int padding);

// The frame's key in the atlas: S000 ... S459.
std::string frameName(int sprite);

struct AtlasMeta {
    std::string image;               // the sheet's file name, without its folder
    int palette = 0;
    std::optional<int> transparentIndex;
};

// The JSON-hash atlas that sprite-sheet packers write and game engines load.
nlohmann::ordered_json atlasJson(const SheetLayout& layout, const AtlasMeta& meta);
