#include "toolkit/commands/sheet_layout.h"

#include <algorithm>

#include "toolkit/game_files/tool_error.h"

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
        if (x > 0 && x + entry.width > sheetWidth) {
            rowTop += rowHeight + padding;
            x = 0;
            rowHeight = 0;
        }
        layout.frames.push_back(SheetFrame{sprite, x, rowTop, entry.width, entry.height});
        x += entry.width + padding;
        rowHeight = std::max<int>(rowHeight, entry.height);
    }
    layout.height = rowTop + rowHeight;
    return layout;
}
