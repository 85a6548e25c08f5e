// The PNG readers against files of every colour type and depth made by hand:
// libpng's, and the page's own chunk code, which must read them the same.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "formats/png_chunk_codec.h"
#include "formats/read_picture.h"
#include "toolkit/picture_fixtures.h"

namespace {

using ::testing::HasSubstr;

using PngReader = Picture (*)(std::span<const std::uint8_t>);

// Runs one set of checks against two PNG readers, each passed in as the test parameter. Most files
// are built by makePng from a recipe, and the result is compared with colours worked out here from
// the recipe's samples. Inside the fixture readPng means the reader under test and hides the
// global function of that name. Damaged files go through refusalOf, whose text is compared with
// the expected reason. Helpers that patch a header or insert a chunk compute the checksum anew, so
// that the reader gets as far as the fault being tested.
class PngRead : public ::testing::TestWithParam<PngReader> {
protected:
    static Picture readPng(std::span<const std::uint8_t> bytes) { return GetParam()(bytes); }
};

constexpr int width = 5;  // odd, so that packed rows end part-way into a byte
constexpr int height = 3;

struct DepthCase {
    // PNG's own numbering: 0 is grey, 2 RGB, 3 palette, 4 grey with alpha and 6 RGBA.
    int colourType;
    int bitDepth;
    bool interlaced;
};

int channelsOf(int colourType) { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }

// A sample for every channel of every pixel, using the whole range of the depth.
std::vector<std::uint16_t> samplesFor(const DepthCase& c) {
    // For depth 16 the value runs only to 255, because it is scaled up below. The other depths use
    // their real maximum, such as 3 for two bits.
    const int top = c.bitDepth == 16 ? 255 : (1 << c.bitDepth) - 1;
    std::vector<std::uint16_t> samples;
    for (int i = 0; i < width * height * channelsOf(c.colourType); ++i) {
        // 7 has no factor in common with a power of two, so the steps reach each value before
        // repeating: at depth 2 the samples run 3, 2, 1, 0 and start again.
        const int value = (i * 7 + 3) % (top + 1);
        // Multiplying by 257 puts the same value in both bytes (3 becomes 0x0303), so dropping the
        // low byte and scaling with rounding give the same eight-bit result.
        samples.push_back(static_cast<std::uint16_t>(c.bitDepth == 16 ? value * 257 : value));
    }
    return samples;
}

std::uint8_t toEightBits(std::uint16_t sample, int bitDepth) {
    // Spreads the sample over 0 to 255. The division is exact for depths 1, 2, 4 and 8, since 255
    // is a multiple of 1, 3, 15 and 255; sample 3 at depth 4 gives 3 × 255 / 15 = 51.
    return static_cast<std::uint8_t>(bitDepth == 16 ? sample / 257 : sample * 255 / ((1 << bitDepth) - 1));
}

Colour expectedColour(const DepthCase& c, const std::vector<std::uint16_t>& samples, int pixel) {
    const int channels = channelsOf(c.colourType);
    auto s = [&](int channel) { return toEightBits(samples[std::size_t(pixel * channels + channel)], c.bitDepth); };
    switch (c.colourType) {
    case 0: return {s(0), s(0), s(0), 255};
    case 4: return {s(0), s(0), s(0), s(1)};
    case 2: return {s(0), s(1), s(2), 255};
    default: return {s(0), s(1), s(2), s(3)};
    }
}

TEST_P(PngRead, EveryDirectColourTypeAndDepthComesBackAsEightBitRgba) {
    const DepthCase cases[] = {{0, 1, false},  {0, 2, false},  {0, 4, false}, {0, 8, false},  {0, 16, false},
                               {4, 8, false},  {4, 16, false}, {2, 8, false}, {2, 16, false}, {6, 8, false},
                               {6, 16, false}, {2, 8, true},   {0, 2, true}};
    for (const DepthCase& c : cases) {
        SCOPED_TRACE("colour type " + std::to_string(c.colourType) + ", depth " + std::to_string(c.bitDepth) +
                     (c.interlaced ? ", interlaced" : ""));
        PngRecipe recipe{width, height, c.colourType, c.bitDepth, c.interlaced, samplesFor(c), {}, {}};
        const Picture picture = readPng(makePng(recipe));
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        EXPECT_TRUE(picture.indices.empty());
        ASSERT_EQ(picture.pixels.size(), std::size_t(width * height));
        for (int i = 0; i < width * height; ++i) {
            EXPECT_EQ(picture.pixels[std::size_t(i)], expectedColour(c, recipe.samples, i)) << "pixel " << i;
        }
    }
}

TEST_P(PngRead, PaletteFilesKeepTheirIndicesAndPaletteOrderAtEveryDepth) {
    for (const int depth : {1, 2, 4, 8}) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (interlaced ? ", interlaced" : ""));
            const int entries = 1 << std::min(depth, 4);
            PngRecipe recipe{width, height, 3, depth, interlaced, {}, {}, {}};
            for (int e = 0; e < entries; ++e) {
                recipe.palette.insert(recipe.palette.end(), {std::uint8_t(e * 16), std::uint8_t(255 - e), 7});
            }
            for (int i = 0; i < width * height; ++i) {
                recipe.samples.push_back(static_cast<std::uint16_t>((i * 5 + 1) % entries));
            }
            recipe.transparency = {255, 0};  // entry 1 transparent, the rest opaque
            const Picture picture = readPng(makePng(recipe));
            ASSERT_EQ(picture.fileColours.size(), std::size_t(entries));
            EXPECT_EQ(picture.fileColours[1], (Colour{16, 254, 7, 0}));
            EXPECT_EQ(picture.fileColours[0].alpha, 255);
            ASSERT_EQ(picture.indices.size(), std::size_t(width * height));
            for (int i = 0; i < width * height; ++i) {
                EXPECT_EQ(picture.indices[std::size_t(i)], recipe.samples[std::size_t(i)]) << "pixel " << i;
                EXPECT_EQ(picture.pixels[std::size_t(i)], picture.fileColours[recipe.samples[std::size_t(i)]]);
            }
        }
    }
}

TEST_P(PngRead, ATransparencyColourBecomesAlpha) {
    // For RGB the transparent colour is three 16-bit numbers, high byte first, so 0, 40, 0, 50, 0,
    // 60 names the colour 40, 50, 60, which is the second pixel.
    PngRecipe recipe{2, 1, 2, 8, false, {10, 20, 30, 40, 50, 60}, {}, {0, 40, 0, 50, 0, 60}};
    const Picture picture = readPng(makePng(recipe));
    EXPECT_EQ(picture.pixels[0], (Colour{10, 20, 30, 255}));
    EXPECT_EQ(picture.pixels[1], (Colour{40, 50, 60, 0}));
}

// The file with its header claiming another size (and a CRC to match).
std::vector<std::uint8_t> claimingSize(std::vector<std::uint8_t> png, std::uint32_t w, std::uint32_t h) {
    // Width and height are stored high byte first at bytes 16 and 20, after the signature and the
    // chunk's length and type.
    for (int b = 0; b < 4; ++b) {
        png[std::size_t(16 + b)] = static_cast<std::uint8_t>(w >> (24 - 8 * b));
        png[std::size_t(20 + b)] = static_cast<std::uint8_t>(h >> (24 - 8 * b));
    }
    // Covers the type and the 13 data bytes. With a stale checksum the file would be refused for
    // that, and the size limits would not be tested.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int b = 0; b < 4; ++b) {
        png[std::size_t(29 + b)] = static_cast<std::uint8_t>(crc >> (24 - 8 * b));
    }
    return png;
}

TEST_P(PngRead, DamagedFilesAreRefusedWithTheReason) {
    PngRecipe good{
        width, height, 3, 4, false, std::vector<std::uint16_t>(width * height, 2), std::vector<std::uint8_t>(3 * 4, 9),
        {}};
    const std::vector<std::uint8_t> file = makePng(good);

    std::vector<std::uint8_t> badCrc = file;
    badCrc[20] ^= 1;  // inside IHDR's data
    std::vector<std::uint8_t> badSignature = file;
    badSignature[1] = 'Q';
    std::vector<std::uint8_t> truncated(file.begin(), file.end() - 20);  // IDAT cut short
    PngRecipe beyondPalette = good;
    beyondPalette.samples[7] = 6;  // the palette has four entries
    PngRecipe noPalette = good;
    noPalette.palette.clear();

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"bad CRC", badCrc, "not a readable PNG file"},
        // The signature is checked before any chunk is walked.
        {"not a PNG", badSignature, "not a PNG file (it does not begin with PNG's signature)"},
        {"truncated", truncated, "not a readable PNG file"},
        {"empty", {}, "not a readable PNG file: the file ends early"},
        {"cut inside the signature", {0x89, 'P', 'N'}, "not a readable PNG file: the file ends early"},
        {"index beyond the palette", makePng(beyondPalette), "pixel x 2, y 1 uses palette entry 6"},
        {"too wide", claimingSize(file, 70000, 1), "not a readable PNG file"},
        {"too many pixels", claimingSize(file, 5000, 5000), "too large"},
        {"no palette", makePng(noPalette), "not a readable PNG file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(refusalOf(GetParam(), c.bytes), HasSubstr(c.says));
    }
}

// A length that lies is refused before libpng asks for a buffer that long
// (2 GB for each such file, before); the chunks import does not use are
// skipped whatever they hold.
TEST_P(PngRead, ChunkLengthsAreCheckedAgainstTheFileAndUnusedChunksAreSkipped) {
    const PngRecipe good{
        width, height, 3, 4, false, std::vector<std::uint16_t>(width * height, 2), std::vector<std::uint8_t>(3 * 4, 9),
        {}};
    const std::vector<std::uint8_t> file = makePng(good);
    for (const char* type : {"tEXt", "zTXt", "iCCP", "prVt"}) {
        SCOPED_TRACE(type);
        // The header, then a chunk that claims 2 GB and holds 10 bytes.
        std::vector<std::uint8_t> lying(file.begin(), file.begin() + 33);
        lying.insert(lying.end(), {0x7F, 0xFF, 0xFF, 0xFF});
        lying.insert(lying.end(), type, type + 4);
        lying.resize(lying.size() + 10, '0');
        EXPECT_EQ(refusalOf(GetParam(), lying), std::string("not a readable PNG file: the ") + type +
                                                    " chunk at byte 33 claims 2147483647 bytes, and only 6 are left");
    }
    const std::vector<std::uint8_t> garbage(300000, 'x');  // no text, profile or zlib stream
    for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "prVt"}) {
        SCOPED_TRACE(type);
        const Picture picture = readPng(withPngChunks(file, {{type, garbage}}));
        ASSERT_EQ(picture.indices.size(), std::size_t(width * height));
        EXPECT_EQ(picture.indices[0], 2);
    }
}

// A picture that libpng writes with its own choice of row filters (sub, up,
// average and Paeth on a picture like this): both readers undo them alike.
TEST_P(PngRead, EveryRowFilterLibpngChoosesIsUndone) {
    constexpr int side = 37;
    std::vector<std::uint8_t> rgba(std::size_t(side * side * 4));
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // Uneven steps from byte to byte, in all four channels, give the row filters something to
        // differ on. Alpha varies as well, so it is checked with the colours.
        rgba[i] = static_cast<std::uint8_t>((i * i * 31 + i / 7) % 251);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Called without a buffer, this only reports the size needed; the second call writes the file
    // into a vector of that size. The resize afterwards matches the vector to the length really
    // written.
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::vector<std::uint8_t> file(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, rgba.data(), 0, nullptr));
    file.resize(size);
    const Picture picture = readPng(file);
    ASSERT_EQ(picture.pixels.size(), std::size_t(side * side));
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const Colour expected{rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]};
        // Stops at the first wrong pixel: an error in undoing a filter carries on into the pixels
        // after it and would flood the output.
        ASSERT_EQ(picture.pixels[i], expected) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(LibpngAndThePagesCodec, PngRead,
                         ::testing::Values(PngReader{::readPng}, PngReader{readPngByChunks}),
                         [](const ::testing::TestParamInfo<PngReader>& reader) {
                             // Names the two runs by position, so the order here has to follow the
                             // list of readers above: index 0 is the global readPng, index 1
                             // readPngByChunks.
                             return reader.index == 0 ? std::string("libpng") : std::string("chunks");
                         });

}  // namespace
