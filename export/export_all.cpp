#include "export/export_all.h"

#include <string>

#include "export/sprite_dump.h"
#include "host/status_line.h"
#include "screen/palette_view.h"
#include "screen/sprite_view.h"

void exportAll(const SpriteCatalogue& catalogue, const PaletteBank& bank, const BmpHeader& header) {
    statusExportStarted(spriteCount * paletteCount);
    for (std::int16_t sprite = 0; sprite < spriteCount; ++sprite) {
        const SpriteEntry& entry = catalogue[sprite];
        // The writer reads its pixels back from the screen, so the sprite is
        // drawn once for all ten palettes.
        showSpriteEntry(sprite, entry);
        for (std::int16_t palette = 0; palette < paletteCount; ++palette) {
            applyPalette(bank[palette], palette);
            const std::string fileName = makeDumpFileName(palette, sprite);
            writeSpriteBmp(fileName, header, bank[palette], entry.width, entry.height);
            statusExportProgress(fileName, sprite * paletteCount + palette + 1);
        }
    }
}
