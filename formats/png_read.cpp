// PNG files of every colour type and depth through libpng. libpng reports
// errors by longjmp, so all of its calls sit in one function that owns
// nothing with a destructor; what it reads lands in a plain record.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "formats/png_chunks.h"
#include "formats/read_picture.h"

namespace {

constexpr png_uint_32 maxPngSide = 1u << 16;

// No chunk the reader keeps (the header, the palette, its transparency) is
// longer than a few hundred bytes; the image data is streamed, not held.
constexpr png_alloc_size_t largestHeldChunkBytes = 64 * 1024;

// The ancillary chunks that import has no use for: libpng skips them
// without holding their data (text, colour profiles and suggested palettes
// could otherwise each ask for a buffer as long as they claim).
constexpr png_byte unusedChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
    "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
constexpr int unusedChunkCount = 18;

struct PngPass {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    char message[200] = {};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool indexed = false;
    int paletteSize = 0;
    png_color palette[PNG_MAX_PALETTE_LENGTH] = {};
    int alphaCount = 0;  // tRNS entries, the rest opaque
    png_byte alphas[PNG_MAX_PALETTE_LENGTH] = {};
    std::uint8_t* pixels = nullptr;  // malloc'ed: one index or four RGBA bytes a pixel
    png_bytep* rows = nullptr;       // malloc'ed
};

void readFromMemory(png_structp png, png_bytep out, std::size_t count) {
    auto* pass = static_cast<PngPass*>(png_get_io_ptr(png));
    if (pass->size - pass->position < count) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, pass->data + pass->position, count);
    pass->position += count;
}

void keepErrorMessage(png_structp png, png_const_charp message) {
    auto* pass = static_cast<PngPass*>(png_get_error_ptr(png));
    std::snprintf(pass->message, sizeof pass->message, "%s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Palette files come back as one index a byte; every other kind as 8-bit RGBA
// (grey widened, 16-bit scaled, a tRNS colour turned into alpha). No gamma is
// applied: colours are compared as stored.
bool runLibpng(PngPass* pass) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, pass, keepErrorMessage, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(pass->message, sizeof pass->message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, pass, readFromMemory);
    png_set_user_limits(png, maxPngSide, maxPngSide);
    png_set_chunk_malloc_max(png, largestHeldChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unusedChunks, unusedChunkCount);
    png_read_info(png, info);
    pass->width = png_get_image_width(png, info);
    pass->height = png_get_image_height(png, info);
    if (std::uint64_t{pass->width} * pass->height > maxPicturePixels) {
        png_error(png, "the picture is too large");
    }
    pass->indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    png_size_t pixelBytes = 4;
    if (pass->indexed) {
        png_colorp palette = nullptr;
        if (png_get_PLTE(png, info, &palette, &pass->paletteSize) == 0 || pass->paletteSize == 0) {
            png_error(png, "no palette");
        }
        std::memcpy(pass->palette, palette, sizeof(png_color) * pass->paletteSize);
        png_bytep alphas = nullptr;
        if (png_get_tRNS(png, info, &alphas, &pass->alphaCount, nullptr) != 0) {
            std::memcpy(pass->alphas, alphas, pass->alphaCount);
        }
        png_set_packing(png);
        pixelBytes = 1;
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != pass->width * pixelBytes) {
        png_error(png, "unexpected row layout");
    }
    pass->pixels = static_cast<std::uint8_t*>(std::malloc(std::size_t{pass->width} * pass->height * pixelBytes));
    pass->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * pass->height));
    if (!pass->pixels || !pass->rows) {
        png_error(png, "out of memory");
    }
    for (png_uint_32 y = 0; y < pass->height; ++y) {
        pass->rows[y] = pass->pixels + std::size_t{y} * pass->width * pixelBytes;
    }
    png_read_image(png, pass->rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct FreeWithFree {
    void operator()(void* memory) const { std::free(memory); }
};

Picture indexedPicture(const PngPass& pass) {
    Picture picture;
    picture.width = static_cast<int>(pass.width);
    picture.height = static_cast<int>(pass.height);
    for (int i = 0; i < pass.paletteSize; ++i) {
        const png_color& c = pass.palette[i];
        const std::uint8_t alpha = i < pass.alphaCount ? pass.alphas[i] : std::uint8_t{255};
        picture.fileColours.push_back({c.red, c.green, c.blue, alpha});
    }
    const std::size_t count = std::size_t{pass.width} * pass.height;
    picture.indices.assign(pass.pixels, pass.pixels + count);
    picture.pixels.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t index = picture.indices[i];
        if (index >= picture.fileColours.size()) {
            throw FormatError("pixel x " + std::to_string(i % pass.width) + ", y " + std::to_string(i / pass.width) +
                              " uses palette entry " + std::to_string(index) + " of a palette of " +
                              std::to_string(picture.fileColours.size()));
        }
        picture.pixels.push_back(picture.fileColours[index]);
    }
    return picture;
}

Picture rgbaPicture(const PngPass& pass) {
    Picture picture;
    picture.width = static_cast<int>(pass.width);
    picture.height = static_cast<int>(pass.height);
    const std::size_t count = std::size_t{pass.width} * pass.height;
    picture.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = pass.pixels + 4 * i;
        picture.pixels[i] = {p[0], p[1], p[2], p[3]};
    }
    return picture;
}

}  // namespace

Picture readPng(std::span<const std::uint8_t> bytes) {
    checkPngChunkLengths(bytes);
    PngPass pass;
    pass.data = bytes.data();
    pass.size = bytes.size();
    const bool read = runLibpng(&pass);
    const std::unique_ptr<std::uint8_t, FreeWithFree> pixels(pass.pixels);
    const std::unique_ptr<png_bytep, FreeWithFree> rows(pass.rows);
    if (!read) {
        throw FormatError(std::string("not a readable PNG file: ") + pass.message);
    }
    return pass.indexed ? indexedPicture(pass) : rgbaPicture(pass);
}
