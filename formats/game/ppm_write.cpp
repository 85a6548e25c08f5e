/*
 * Turns pictures into PPM bytes; colour numbers are first looked up in the palette, then take the
 * same path as plain colours.
 */
#include "formats/game/ppm_write.h"

#include <string>

namespace {

constexpr int largestComponent = 255;

}  // namespace

std::vector<std::uint8_t> ppmBytes(int width, int height, std::span<const Colour> pixels) {
    // The one newline after 255 ends the header, and pixel data starts at the next byte. A 2 x 1
    // picture has 11 header bytes and 6 of pixels.
    const std::string header =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n" + std::to_string(largestComponent) + "\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(header.size() + pixels.size() * 3);
    for (const Colour& pixel : pixels) {
        bytes.insert(bytes.end(), {pixel.red, pixel.green, pixel.blue});
    }
    return bytes;
}

std::vector<std::uint8_t> indexedPpmBytes(const IndexedImage& image, const PaletteRecord& palette, std::optional<int>) {
    std::vector<Colour> pixels;
    pixels.reserve(image.pixels.size());
    for (const std::uint8_t index : image.pixels) {
        // The palette has 16 entries, so each index must be 0 to 15.
        pixels.push_back(colourOf(palette.entries[index]));
    }
    return ppmBytes(image.width, image.height, pixels);
}
