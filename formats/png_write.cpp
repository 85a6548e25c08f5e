#include "formats/png_write.h"

#include <png.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

#include "formats/format_error.h"

namespace {

constexpr int bitsPerPixel = 4;
constexpr std::uint8_t opaque = 255;
constexpr std::uint8_t clear = 0;
constexpr int compressionMemoryLevel = 2;
constexpr int compressionLevel = 1;

// Everything libpng needs, made before the jump point so that no object with
// a destructor lives across it.
struct PngInput {
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;
    std::vector<std::uint8_t> packedRows;  // two pixels a byte, high nibble first
    std::array<png_color, paletteColourCount> colours{};
    std::array<std::uint8_t, paletteColourCount> alpha{};
    int alphaCount = 0;  // 0: no transparency chunk
};

struct PngFailure {
    std::array<char, 200> message{};
};

void appendToBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void flushNothing(png_structp) {}

[[noreturn]] void keepErrorAndJump(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message.data(), failure->message.size(), "%s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Every libpng call of the writer; false when libpng reported an error.
bool encodePng(png_structp png, png_infop info, PngInput& input, std::vector<std::uint8_t>& output) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &output, appendToBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(input.width), static_cast<png_uint_32>(input.height), bitsPerPixel,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, input.colours.data(), paletteColourCount);
    if (input.alphaCount > 0) {
        png_set_tRNS(png, info, input.alpha.data(), input.alphaCount, nullptr);
    }
    // Filters do not help palette images; they only cost time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // A sprite is at most a few kilobytes: zlib's default working memory (about
    // 256 KiB, made and freed for every file) would cost more than the packing.
    png_set_compression_mem_level(png, compressionMemoryLevel);
    png_set_compression_level(png, compressionLevel);
    png_write_info(png, info);
    for (int y = 0; y < input.height; ++y) {
        png_write_row(png, input.packedRows.data() + static_cast<std::size_t>(y) * input.rowBytes);
    }
    png_write_end(png, nullptr);
    return true;
}

PngInput pngInputFor(const IndexedImage& image, const PaletteRecord& palette, std::optional<int> transparentIndex) {
    PngInput input;
    input.width = image.width;
    input.height = image.height;
    input.rowBytes = (static_cast<std::size_t>(image.width) + 1) / 2;
    input.packedRows.assign(input.rowBytes * static_cast<std::size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        std::uint8_t* packed = input.packedRows.data() + static_cast<std::size_t>(y) * input.rowBytes;
        for (int x = 0; x < image.width; ++x) {
            const int shift = x % 2 == 0 ? 4 : 0;
            packed[x / 2] = static_cast<std::uint8_t>(packed[x / 2] | (row[x] & 0x0F) << shift);
        }
    }
    for (int i = 0; i < paletteColourCount; ++i) {
        const PaletteEntry& entry = palette.entries[static_cast<std::size_t>(i)];
        input.colours[static_cast<std::size_t>(i)] = png_color{entry.red, entry.green, entry.blue};
    }
    if (transparentIndex) {
        // Entries past the chunk's end are opaque, so it stops at the transparent one.
        input.alphaCount = *transparentIndex + 1;
        input.alpha.fill(opaque);
        input.alpha[static_cast<std::size_t>(*transparentIndex)] = clear;
    }
    return input;
}

}  // namespace

std::vector<std::uint8_t> indexedPngBytes(const IndexedImage& image, const PaletteRecord& palette,
                                          std::optional<int> transparentIndex) {
    PngInput input = pngInputFor(image, palette, transparentIndex);
    std::vector<std::uint8_t> output;
    output.reserve(input.packedRows.size() + 256);
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, keepErrorAndJump, ignoreWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    const bool written = info != nullptr && encodePng(png, info, input, output);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw FormatError(std::string("PNG encoding failed: ") +
                          (failure.message[0] != '\0' ? failure.message.data() : "out of memory"));
    }
    return output;
}
