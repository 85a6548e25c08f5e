#pragma once
// A contact sheet of sprites for looking at the art: never part of a demo folder.

#include <cstdint>
#include <span>
#include <vector>

#include "demo/palettes.h"
#include "sprites/catalogue.h"

namespace demo {

struct SheetRange {
    int first = 0;
    int count = spriteCount;
    int scale = 3;
};

// A binary PPM: ten sprites to a row in index order, each on colour 0 of
// `palette`, between grey gutters.
std::vector<std::uint8_t> contactSheetPpm(std::span<const std::uint8_t> spriteData, const SpriteCatalogue& catalogue,
                                          const Palette& palette, const SheetRange& range);

}  // namespace demo
