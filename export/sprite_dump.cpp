/*
 * Saves the sprite on screen as a BMP and reports it. The pixels come from the screen but the
 * colours from the palette argument, so a sprite drawn once can be dumped under several palettes.
 */
#include "export/sprite_dump.h"

#include <vector>

#include "host/display.h"
#include "host/files.h"
#include "host/status_line.h"
#include "screen/screen_map.h"

void writeSpriteBmp(std::string_view fileName, const BmpHeader& header, const PaletteRecord& palette,
                    std::int16_t width, std::int16_t height) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Row by row from the top, the order bmpFileBytes expects; it does the flip to bottom row
    // first.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(readPixel(x, y)));
        }
    }
    const std::vector<std::uint8_t> bytes = bmpFileBytes(header, palette, width, height, pixels);
    replaceFileWhole(fileName, bytes);

    setTextColor(textColour);
    setCursor(messageLineRow, 1);
    const std::string report = "Sprite dumped in " + std::string(fileName) + ".";
    writeText(report, LineEnd::yes);
    statusMessage(report, "Dumped " + std::string(fileName));
}
