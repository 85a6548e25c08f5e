/*
 * Places sprites on a sheet and returns their positions; no pixels are touched here. The packed
 * layout fills rows from a running x and row top, while the grid computes each position from the
 * sprite's index. Both read sizes from the catalogue by sprite number, so each number must be a
 * valid index into it, and both keep frames in the order of the list given.
 */
#include "toolkit/commands/sheet_layout.h"

#include <algorithm>
#include <string>

#include "toolkit/output/tool_error.h"

SheetLayout layOutSheet(const SpriteCatalogue& catalogue, const std::vector<int>& sprites, int sheetWidth,
                        int padding) {
    SheetLayout layout;
    layout.width = sheetWidth;
    int x = 0;
    int rowTop = 0;
    int rowHeight = 0;
    for (const int sprite : sprites) {
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprite)];
        if (entry.width > sheetWidth) {
            throw UsageError("--width " + std::to_string(sheetWidth) + " is narrower than sprite " +
                             std::to_string(sprite) + " (" + std::to_string(entry.width) + " pixels)");
        }
        // The padding after a sprite is already in x, so a sprite may end exactly at the edge: at
        // width 10 with padding 1, widths 5 and 4 share a row (6 + 4 = 10). Without x > 0, a row's
        // first sprite could wrap and leave an empty row.
        if (x > 0 && x + entry.width > sheetWidth) {
            rowTop += rowHeight + padding;
            x = 0;
            rowHeight = 0;
        }
        layout.frames.push_back(SheetFrame{sprite, x, rowTop, entry.width, entry.height});
        x += entry.width + padding;
        rowHeight = std::max<int>(rowHeight, entry.height);
    }
    // No padding follows the last row; an empty list gives height 0.
    layout.height = rowTop + rowHeight;
    return layout;
}

namespace {

std::string sizeWords(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

CellSize largestSprite(const SpriteCatalogue& catalogue, const std::vector<int>& sprites) {
    // Starting at 1x1 keeps the cell from being empty when there are no sprites, as layOutGrid
    // divides by its width plus padding.
    CellSize largest{1, 1};
    for (const int sprite : sprites) {
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprite)];
        largest = {std::max<int>(largest.width, entry.width), std::max<int>(largest.height, entry.height)};
    }
    return largest;
}

CellPlace placeInCell(CellSize cell, int width, int height, CellAlign align) {
    return {cellOffset(align, cell.width, width), cellOffset(align, cell.height, height)};
}

SheetLayout layOutGrid(const SpriteCatalogue& catalogue, const std::vector<int>& sprites, int sheetWidth, int padding,
                       std::optional<CellSize> cell, CellAlign align) {
    for (const int sprite : sprites) {
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprite)];
        if (cell && (entry.width > cell->width || entry.height > cell->height)) {
            throw UsageError("--cell " + sizeWords(cell->width, cell->height) + " is smaller than sprite " +
                             std::to_string(sprite) + " (" + sizeWords(entry.width, entry.height) + ")");
        }
    }
    const CellSize size = cell.value_or(largestSprite(catalogue, sprites));
    if (size.width > sheetWidth) {
        throw UsageError("--width " + std::to_string(sheetWidth) + " is narrower than a cell (" +
                         sizeWords(size.width, size.height) + ")");
    }
    // The last column needs no padding after it, so one padding is added to the sheet: width 100,
    // cell 32, padding 2 gives 102 / 34 = 3 columns, exactly 100 pixels.
    const int fitting = (sheetWidth + padding) / (size.width + padding);
    // At least one column, even for an empty list, because the next line divides by it.
    const int columns = std::max(1, std::min<int>(fitting, static_cast<int>(sprites.size())));
    // Rounds up: 7 sprites in 3 columns take 3 rows.
    const int rows = (static_cast<int>(sprites.size()) + columns - 1) / columns;

    SheetLayout layout;
    layout.cellWidth = size.width;
    layout.cellHeight = size.height;
    layout.columns = columns;
    layout.width = columns * size.width + (columns - 1) * padding;
    layout.height = rows == 0 ? 0 : rows * size.height + (rows - 1) * padding;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprites[i])];
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        const CellPlace in = placeInCell(size, entry.width, entry.height, align);
        // The frame keeps the sprite's own size, not the cell's.
        layout.frames.push_back(SheetFrame{sprites[i], column * (size.width + padding) + in.x,
                                           row * (size.height + padding) + in.y, entry.width, entry.height});
    }
    return layout;
}
