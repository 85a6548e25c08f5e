/*
 * Builds picture files in memory from recipes, along with an image and a palette of patterned
 * values, for tests to hand to the readers. makePng turns samples into filtered rows, pass by pass
 * when interlaced, deflates them through zlib and frames the result as chunks; withPngChunks
 * splices further chunks into a finished PNG with the same framing. makeBmp works the other way
 * round: it computes the file's full size first, then fills in fields and pixels at fixed offsets.
 * Recipes are taken as given, so the samples, values and tables must fit the dimensions and depth
 * stated beside them.
 */
#include "toolkit/picture_fixtures.h"

#include <zlib.h>

#include <array>
#include <stdexcept>

#include "support/test_data.h"

namespace {

void put32be(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32be(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because a PNG chunk's CRC covers the type and the data
    // but not the length.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(data.size() + 4));
    put32be(out, static_cast<std::uint32_t>(crc));
}

// Samples per pixel for a PNG colour type. Type 6 (RGBA) falls to the default, as does a number
// PNG does not define.
int channelsOf(int colourType) {
    switch (colourType) {
    case 0:
    case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    default: return 4;
    }
}

// One row of the pass's pixels, filter byte 0 first, samples packed high bits first.
void putRow(std::vector<std::uint8_t>& raw, const PngRecipe& recipe, int y, int firstX, int stepX) {
    raw.push_back(0);
    const int channels = channelsOf(recipe.colourType);
    unsigned bits = 0;
    int bitCount = 0;
    for (int x = firstX; x < recipe.width; x += stepX) {
        for (int c = 0; c < channels; ++c) {
            // The index is into the whole picture, also for an interlaced pass, which steps over
            // the pixels it leaves out.
            const unsigned sample = recipe.samples[std::size_t((y * recipe.width + x) * channels + c)];
            if (recipe.bitDepth == 16) {
                raw.push_back(static_cast<std::uint8_t>(sample >> 8));
                raw.push_back(static_cast<std::uint8_t>(sample));
                continue;
            }
            // At depth 4 the samples 3 and 10 become 0x3A. Depths 1, 2, 4 and 8 divide 8, so the
            // count meets 8 exactly and no sample straddles two bytes.
            bits = bits << recipe.bitDepth | sample;
            bitCount += recipe.bitDepth;
            if (bitCount == 8) {
                raw.push_back(static_cast<std::uint8_t>(bits));
                bits = 0;
                bitCount = 0;
            }
        }
    }
    // Each row ends on a whole byte. Three pixels of 2 bits leave 6 bits, moved up by 2 so that
    // the padding is in the low bits.
    if (bitCount > 0) {
        raw.push_back(static_cast<std::uint8_t>(bits << (8 - bitCount)));
    }
}

// Where the header chunk ends: the signature, then IHDR's 13 bytes framed.
constexpr std::size_t afterPngHeader = 8 + 12 + 13;

}  // namespace

IndexedImage patternImage(int width, int height) {
    IndexedImage image = blankImage(width, height, 0);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // 7 shares no factor with 16, so the numbers run 0, 7, 14, 5, 12 and so on, meeting each
        // of the 16 once before repeating.
        image.pixels[i] = static_cast<std::uint8_t>(i * 7 % paletteColourCount);
    }
    return image;
}

PaletteRecord patternPalette(int number) {
    return paletteBankFromBytes(patternPaletteFile())[static_cast<std::size_t>(number)];
}

std::vector<std::uint8_t> withPngChunks(const std::vector<std::uint8_t>& png, const std::vector<PngChunk>& chunks) {
    std::vector<std::uint8_t> added;
    for (const PngChunk& chunk : chunks) {
        putChunk(added, chunk.type, chunk.data);
    }
    std::vector<std::uint8_t> out;
    out.reserve(png.size() + added.size());  // no regrowth: GCC 12 falsely sees the copy overrun
    // PNG wants IHDR first, so the first 33 bytes stay in front of the added chunks; the input
    // must be at least that long.
    out.assign(png.begin(), png.begin() + afterPngHeader);
    out.insert(out.end(), added.begin(), added.end());
    out.insert(out.end(), png.begin() + afterPngHeader, png.end());
    return out;
}

std::vector<std::uint8_t> makePng(const PngRecipe& recipe) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32be(header, static_cast<std::uint32_t>(recipe.width));
    put32be(header, static_cast<std::uint32_t>(recipe.height));
    // The two zeros are PNG's compression and filter methods, for which 0 is the one defined
    // value.
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(recipe.bitDepth), static_cast<std::uint8_t>(recipe.colourType), 0, 0,
                   static_cast<std::uint8_t>(recipe.interlaced ? 1 : 0)});
    putChunk(out, "IHDR", header);
    if (!recipe.palette.empty()) {
        putChunk(out, "PLTE", recipe.palette);
    }
    if (!recipe.transparency.empty()) {
        putChunk(out, "tRNS", recipe.transparency);
    }
    std::vector<std::uint8_t> raw;
    if (recipe.interlaced) {
        // Adam7: seven passes, each a smaller picture of every n-th pixel.
        constexpr std::array<std::array<int, 4>, 7> passes{
            {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
        for (const auto& [x0, y0, dx, dy] : passes) {
            // A pass without columns has no rows in the file, not even filter bytes. A picture 4
            // wide skips the second pass, which starts at x 4. A pass without rows needs no check,
            // since its loop does not run.
            if (x0 >= recipe.width) {
                continue;
            }
            for (int y = y0; y < recipe.height; y += dy) {
                putRow(raw, recipe, y, x0, dx);
            }
        }
    } else {
        for (int y = 0; y < recipe.height; ++y) {
            putRow(raw, recipe, y, 0, 1);
        }
    }
    // The worst-case size, for the buffer; compress then overwrites it with the size used, to
    // which the buffer is cut before it becomes IDAT.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
        throw std::runtime_error("zlib compress failed");
    }
    packed.resize(packedSize);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

namespace {

// Overwrites bytes in place, so the vector must already reach past `at + 1`.
void put16le(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32le(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    put16le(out, at, value & 0xFFFF);
    put16le(out, at + 2, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> makeBmp(const BmpRecipe& recipe) {
    // A 40-byte header has no room for the bit masks, so 12 bytes for three of them follow it.
    // Longer headers hold them inside. Both ways they start at offset 54, which is 14 + 40.
    const bool masksAfterHeader = recipe.compression == 3 && recipe.headerBytes == 40;
    const std::size_t tableAt = 14 + recipe.headerBytes + (masksAfterHeader ? 12 : 0);
    const std::size_t pixelsAt = tableAt + 4 * recipe.colourTable.size();
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) /
    // 32 * 4 = 12 bytes.
    const std::size_t rowBytes = (std::size_t(recipe.width) * std::size_t(recipe.bitsPerPixel) + 31) / 32 * 4;
    // The zero fill stands for the header fields not set below and for the row padding, and lets
    // small pixels be ORed in.
    std::vector<std::uint8_t> out(pixelsAt + rowBytes * std::size_t(recipe.height), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32le(out, 2, static_cast<std::uint32_t>(out.size()));
    put32le(out, 10, static_cast<std::uint32_t>(pixelsAt));
    put32le(out, 14, recipe.headerBytes);
    put32le(out, 18, static_cast<std::uint32_t>(recipe.width));
    // A negative height is how a BMP says that its rows run from the top down.
    put32le(out, 22, static_cast<std::uint32_t>(recipe.topDown ? -recipe.height : recipe.height));
    put16le(out, 26, 1);
    put16le(out, 28, static_cast<std::uint32_t>(recipe.bitsPerPixel));
    put32le(out, 30, recipe.compression);
    // Written as the recipe gives it, not derived from the colour table, so a test can make the
    // two disagree.
    put32le(out, 46, recipe.coloursUsed);
    for (std::size_t m = 0; m < recipe.masks.size(); ++m) {
        put32le(out, 54 + 4 * m, recipe.masks[m]);
    }
    for (std::size_t i = 0; i < recipe.colourTable.size(); ++i) {
        put32le(out, tableAt + 4 * i, recipe.colourTable[i]);
    }
    for (int y = 0; y < recipe.height; ++y) {
        const int stored = recipe.topDown ? y : recipe.height - 1 - y;
        std::uint8_t* row = out.data() + pixelsAt + rowBytes * std::size_t(stored);
        for (int x = 0; x < recipe.width; ++x) {
            const std::uint32_t value = recipe.values[std::size_t(y * recipe.width + x)];
            const int bits = recipe.bitsPerPixel;
            if (bits <= 8) {
                const int bitAt = x * bits;
                // The leftmost pixel takes the high bits: at 4 bits, x 0 is shifted up by 4 and x
                // 1 by 0, both in byte 0.
                row[bitAt / 8] = static_cast<std::uint8_t>(row[bitAt / 8] | value << (8 - bits - bitAt % 8));
            } else {
                for (int b = 0; b < bits / 8; ++b) {
                    // Low byte first, so 0xAARRGGBB is stored as blue, green, red, and at 32 bits
                    // alpha.
                    row[std::size_t(x * bits / 8 + b)] = static_cast<std::uint8_t>(value >> (8 * b));
                }
            }
        }
    }
    return out;
}

// Only a FormatError counts as a refusal; another exception passes through and fails the calling
// test.
std::string refusalOf(Picture (*reader)(std::span<const std::uint8_t>), const std::vector<std::uint8_t>& bytes) {
    try {
        reader(bytes);
    } catch (const FormatError& error) {
        return error.what();
    }
    return {};
}
