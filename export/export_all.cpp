#include "export/export_all.h"

#include "export/bmp_writer.h"
#include "screen/palette_view.h"
#include "screen/sprite_view.h"

void ExportAll(const SpriteCatalogue& catalogue, const PaletteBank& bank, BmpHeader& header) {
    for (std::int16_t sprite = 0; sprite < spriteCount; ++sprite) {
        const SpriteEntry& entry = catalogue[sprite];
        // The writer reads its pixels back from the screen, so the sprite is
        // drawn once for all ten palettes.
        showSpriteEntry(sprite, entry);
        for (std::int16_t palette = 0; palette < paletteCount; ++palette) {
            applyPalette(bank[palette], palette);
            writeSpriteBmp(makeDumpFileName(palette, sprite), header, bank[palette], entry.width,
                           entry.height);
        }
    }
}
