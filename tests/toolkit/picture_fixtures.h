#pragma once
// Picture files made by hand in the tests, byte by byte, so that the readers
// are checked against a writer that shares nothing with them.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/game/indexed_image.h"
#include "formats/game/palette_bank_file.h"
#include "formats/read_picture.h"

// Colour numbers that differ from their neighbours', all 16 of them in a
// picture of 16 pixels or more.
IndexedImage patternImage(int width, int height);

// Palette `number` (0 to 9) of the tests' pattern palette file, whose every
// byte differs from its neighbours'.
PaletteRecord patternPalette(int number);

// A PNG of any colour type and depth. `samples` are row-major, channels
// interleaved, each at the file's bit depth (the test writes 16-bit values
// as v * 257 when it wants 8-bit v back).
struct PngRecipe {
    int width = 0;
    int height = 0;
    int colourType = 3;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> palette;       // PLTE: R, G, B per entry
    std::vector<std::uint8_t> transparency;  // tRNS chunk's bytes as stored
};

std::vector<std::uint8_t> makePng(const PngRecipe& recipe);

// A chunk to put into a PNG, as an editor adds one.
struct PngChunk {
    const char* type;  // four letters
    std::vector<std::uint8_t> data;
};

// The PNG with the chunks put in after its header chunk, each with its CRC.
std::vector<std::uint8_t> withPngChunks(const std::vector<std::uint8_t>& png, const std::vector<PngChunk>& chunks);

// A Windows BMP. `values` are colour-table indices up to 8 bits, else
// 0xAARRGGBB. Rows are written bottom-up unless topDown.
struct BmpRecipe {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;
    bool topDown = false;
    std::uint32_t headerBytes = 40;  // 40, or 108 / 124 with the masks inside
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;        // red, green, blue (, alpha) for BI_BITFIELDS
    std::vector<std::uint32_t> colourTable;  // 0x00RRGGBB
    std::uint32_t coloursUsed = 0;           // the header field as written
    std::vector<std::uint32_t> values;
};

std::vector<std::uint8_t> makeBmp(const BmpRecipe& recipe);

// The reason the reader gives for refusing the bytes; empty when it reads them.
std::string refusalOf(Picture (*reader)(std::span<const std::uint8_t>), const std::vector<std::uint8_t>& bytes);
