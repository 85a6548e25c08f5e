#pragma once
// A sprite sheet's layout: sprites in number order, left to
// right in rows (shelves) that wrap at the sheet's width, `padding` pixels
// apart; or on a grid of equal cells, as engines and tile editors take a
// sheet. The layout depends on nothing but its arguments, so a sheet can be
// made again, compared and read back; its atlas is formats/atlas_write.h.

#include <optional>
#include <vector>

#include "formats/sheet_frame.h"
#include "sprites/catalogue.h"

struct SheetLayout {
    int width = 0;   // the sheet's width as asked for (a grid's: its columns exactly)
    int height = 0;  // the bottom of the last row
    std::vector<SheetFrame> frames;
    // A grid's cells, each `padding` apart; all zero for a packed sheet.
    int cellWidth = 0;
    int cellHeight = 0;
    int columns = 0;
};

// Throws UsageError when a sprite is wider than the sheet.
SheetLayout layOutSheet(const SpriteCatalogue& catalogue, const std::vector<int>& sprites, int sheetWidth, int padding);

struct CellSize {
    int width = 0;
    int height = 0;
};

// The largest width and height among the sprites: a grid's cell, and an
// animation's frame, unless one is given.
CellSize largestSprite(const SpriteCatalogue& catalogue, const std::vector<int>& sprites);

struct CellPlace {
    int x = 0;
    int y = 0;
};

// Where a sprite of the size sits in the cell.
CellPlace placeInCell(CellSize cell, int width, int height, CellAlign align);

// One sprite a cell, in number order, row by row: as many columns as fit
// `sheetWidth`, fewer when there are fewer sprites. The cell is the largest
// sprite's width and height unless `cell` is given. Throws UsageError when a
// sprite is larger than the cell or the cell wider than the sheet.
SheetLayout layOutGrid(const SpriteCatalogue& catalogue, const std::vector<int>& sprites, int sheetWidth, int padding,
                       std::optional<CellSize> cell, CellAlign align);
