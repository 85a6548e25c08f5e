#include "formats/image_formats.h"

#include <array>

#include "dos/rules/dos_names.h"
#include "formats/bmp_write.h"
#include "formats/png_write.h"

namespace {

// The viewer's dump: a 4-bit BMP of the sprite's colour numbers.
std::vector<std::uint8_t> writeBmp(const IndexedImage& image, const PaletteRecord& palette, std::optional<int>) {
    BmpHeader header;
    initBmpHeader(header);
    return bmpFileBytes(header, palette, image.width, image.height, image.pixels);
}

constexpr std::array<ImageFormat, 2> formats{{
    {.name = "png", .extension = ".png", .about = "indexed, the game's colour numbers", .write = indexedPngBytes,
     .repaint = withPngPalette, .read = readPng},
    {.name = "bmp", .extension = ".bmp", .about = "as the viewer", .asTheViewer = true, .write = writeBmp,
     .read = readBmp},
}};

}  // namespace

std::span<const ImageFormat> imageFormats() { return formats; }

const ImageFormat& defaultImageFormat() { return formats.front(); }

const ImageFormat* imageFormatNamed(std::string_view name) {
    for (const ImageFormat& format : formats) {
        if (format.name == name) {
            return &format;
        }
    }
    return nullptr;
}

const ImageFormat* imageFormatOfFile(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? "" : fileName.substr(dot);
    for (const ImageFormat& format : formats) {
        if (sameNameIgnoringCase(extension, format.extension)) {
            return &format;
        }
    }
    return nullptr;
}
