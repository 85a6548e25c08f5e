#pragma once
// A sprite sheet's layout: sprites in number order, left to
// right in rows (shelves) that wrap at the sheet's width, `padding` pixels
// apart. The layout depends on nothing but its arguments, so a sheet can be
// made again, compared and read back; its atlas is formats/atlas_write.h.

#include <vector>

#include "formats/sheet_frame.h"
#include "sprites/catalogue.h"

struct SheetLayout {
    int width = 0;    // the sheet's width as asked for
    int height = 0;   // the bottom of the last row
    std::vector<SheetFrame> frames;
};

// Throws UsageError when a sprite is wider than the sheet.
SheetLayout layOutSheet(const SpriteCatalogue& catalogue, const std::vector<int>& sprites, int sheetWidth,
                        int padding);
