#pragma once
// The picture formats that sprites are exported to and imported from: one
// row each, which --format, export's file names and import's reading all
// take. A new format is a reader, a writer and a row here.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/indexed_image.h"
#include "formats/palette_bank_file.h"
#include "formats/read_picture.h"

struct ImageFormat {
    std::string_view name;        // as --format takes it: png
    std::string_view extension;   // with its dot: .png
    std::string_view about;       // for --format's help: indexed, the game's colour numbers
    // Written byte for byte as the viewer writes its dumps: no transparency
    // and no scale.
    bool asTheViewer = false;
    std::vector<std::uint8_t> (*write)(const IndexedImage& image, const PaletteRecord& palette,
                                       std::optional<int> transparentIndex) = nullptr;
    // The same file in another palette, cheaper than writing it again;
    // nothing when the format has no such shortcut.
    std::vector<std::uint8_t> (*repaint)(std::vector<std::uint8_t> file, const PaletteRecord& palette) = nullptr;
    // Throws FormatError with the reason when the bytes are not such a picture.
    Picture (*read)(std::span<const std::uint8_t> bytes) = nullptr;
};

// In the order --format lists them; the first is the default.
std::span<const ImageFormat> imageFormats();

const ImageFormat& defaultImageFormat();

// The row of a --format name; nothing for another name.
const ImageFormat* imageFormatNamed(std::string_view name);

// The row of a file name's extension, in any case; nothing for another one.
const ImageFormat* imageFormatOfFile(std::string_view fileName);
