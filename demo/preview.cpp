/*
 * Lays a run of sprites out on a grid and returns it as one enlarged PPM picture. A first pass
 * over the catalogue finds the shared cell width and the height of each row, which fix the sheet's
 * size. A second pass unpacks each sprite's bit planes, turns its colour indices into palette
 * colours and copies them in. Scaling comes last, on the finished sheet, so the gutters grow with
 * the sprites.
 */
#include "demo/preview.h"

#include <algorithm>

#include "demo/planes.h"
#include "formats/game/ppm_write.h"

namespace demo {

namespace {

constexpr int spritesPerRow = 10;
constexpr int gutterPx = 4;
constexpr Colour gutterColour{0x60, 0x60, 0x68};

}  // namespace

std::vector<std::uint8_t> contactSheetPpm(std::span<const std::uint8_t> spriteData, const SpriteCatalogue& catalogue,
                                          const Palette& palette, const SheetRange& range) {
    const int first = std::clamp(range.first, 0, spriteCount);
    // The end is reckoned from the unclamped range.first, so a first of -5 with a count of 10
    // shows sprites 0 to 4. A negative count gives an empty range, and the sheet is then a bare
    // strip of gutter.
    const int last = std::clamp(range.first + range.count, first, spriteCount);
    // Rounds up: 23 sprites need (23 + 9) / 10 = 3 rows.
    const int rows = (last - first + spritesPerRow - 1) / spritesPerRow;

    std::vector<int> rowHeights(static_cast<std::size_t>(rows), 0);
    int cellWidth = 0;
    for (int i = first; i < last; ++i) {
        const std::size_t row = static_cast<std::size_t>((i - first) / spritesPerRow);
        rowHeights[row] = std::max(rowHeights[row], int{catalogue[i].height});
        cellWidth = std::max(cellWidth, int{catalogue[i].width});
    }
    const int sheetWidth = spritesPerRow * (cellWidth + gutterPx) + gutterPx;
    int sheetHeight = gutterPx;
    for (const int h : rowHeights) {
        sheetHeight += h + gutterPx;
    }

    std::vector<Colour> sheet(static_cast<std::size_t>(sheetWidth * sheetHeight), gutterColour);
    int top = gutterPx;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < spritesPerRow; ++column) {
            const int index = first + row * spritesPerRow + column;
            if (index >= last) {
                break;
            }
            const SpriteEntry& entry = catalogue[index];
            const Canvas sprite = unpackPlanes(spriteData.subspan(static_cast<std::size_t>(entry.offset),
                                                                  static_cast<std::size_t>(spriteByteCount(entry))),
                                               entry.width, entry.height);
            const int left = gutterPx + column * (cellWidth + gutterPx);
            for (int y = 0; y < sprite.height; ++y) {
                for (int x = 0; x < sprite.width; ++x) {
                    sheet[static_cast<std::size_t>((top + y) * sheetWidth + left + x)] =
                        palette[static_cast<std::size_t>(pixelAt(sprite, x, y))];
                }
            }
        }
        top += rowHeights[static_cast<std::size_t>(row)] + gutterPx;
    }

    // Whole-number division repeats each sheet pixel scale times both ways: at scale 3, x from 0
    // to 2 reads column 0 and x from 3 to 5 reads column 1. Scales below 1 count as 1.
    const int scale = std::max(1, range.scale);
    std::vector<Colour> enlarged;
    enlarged.reserve(static_cast<std::size_t>(sheetWidth * sheetHeight * scale * scale));
    for (int y = 0; y < sheetHeight * scale; ++y) {
        for (int x = 0; x < sheetWidth * scale; ++x) {
            enlarged.push_back(sheet[static_cast<std::size_t>((y / scale) * sheetWidth + x / scale)]);
        }
    }
    return ppmBytes(sheetWidth * scale, sheetHeight * scale, enlarged);
}

}  // namespace demo
