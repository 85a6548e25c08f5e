// GIF through giflib: what export writes reads back as the same colour
// numbers and palette, the palette patch equals writing afresh, and damaged
// or unusual files are refused with the reason. (Files from Pillow and
// ImageMagick are read in tests/toolkit/gif_files_test.cpp.)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/format_error.h"
#include "formats/gif.h"
#include "formats/image_formats.h"
#include "support/test_data.h"

using ::testing::HasSubstr;

namespace {

// Where the parts of a file that indexedGifBytes writes begin.
constexpr std::size_t screenWidthAt = 6;
// The signature takes 6 bytes and the screen descriptor 7, and then come 16 colours of 3 bytes. In
// an opaque file the image record follows directly, so the tests below can cut or copy from here.
constexpr std::size_t afterColourTable = 13 + 48;

IndexedImage patternImage(int width, int height) {
    IndexedImage image = blankImage(width, height, 0);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Runs 0, 7, 14, 5 and so on. As 7 and 16 share no factor, any 16 pixels in a row hold
        // each colour number once.
        image.pixels[i] = static_cast<std::uint8_t>(i * 7 % 16);
    }
    return image;
}

// Picks one palette from the bank made of the shared pattern file. The number is used as an index
// without a check, so it must be one the bank has.
PaletteRecord patternPalette(int number) {
    return paletteBankFromBytes(patternPaletteFile())[static_cast<std::size_t>(number)];
}

// Gives "read" when the file was accepted, so a missing refusal shows up as a plain text mismatch.
// Only FormatError is caught; another kind of exception fails the test by itself.
std::string refusalOf(const std::vector<std::uint8_t>& bytes) {
    try {
        readGif(bytes);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "read";
}

// Stores the low byte first, as GIF does: 65535 becomes FF FF and 4 becomes 04 00. The two bytes
// must already exist.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

TEST(Gif, WhatIsWrittenReadsBackAsTheSameColourNumbersAndPalette) {
    const IndexedImage image = patternImage(13, 6);
    const PaletteRecord palette = patternPalette(3);
    for (const std::optional<int> transparent : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{9}}) {
        SCOPED_TRACE(transparent ? std::to_string(*transparent) : "opaque");
        const std::vector<std::uint8_t> file = indexedGifBytes(image, palette, transparent);
        // Transparency is stored in an extension block that only GIF89a has, so an opaque file can
        // keep the older signature.
        EXPECT_EQ(std::string(file.begin(), file.begin() + 6), transparent ? "GIF89a" : "GIF87a");
        const Picture picture = readGif(file);
        ASSERT_EQ(picture.width, 13);
        ASSERT_EQ(picture.height, 6);
        // Compares colour numbers, not just colours. Two palette entries of the same colour could
        // otherwise be exchanged unnoticed.
        EXPECT_EQ(picture.indices, image.pixels);
        ASSERT_EQ(picture.fileColours.size(), 16u);
        for (std::size_t e = 0; e < 16; ++e) {
            const PaletteEntry& entry = palette.entries[e];
            // An empty optional equals no number, so in the opaque case every entry expects alpha
            // 255.
            const std::uint8_t alpha = transparent == int(e) ? 0 : 255;
            EXPECT_EQ(picture.fileColours[e], (Colour{entry.red, entry.green, entry.blue, alpha})) << "entry " << e;
        }
        // Ties the two results together: pixel 5 has number 5 * 7 % 16 = 3 and must show file
        // colour 3, including its alpha.
        EXPECT_EQ(picture.pixels[5], picture.fileColours[image.pixels[5]]);
    }
}

TEST(Gif, PatchingThePaletteGivesTheSameFileAsWritingAfresh) {
    const PaletteBank bank = paletteBankFromBytes(patternPaletteFile());
    const IndexedImage image = patternImage(24, 7);
    for (const std::optional<int> transparent : {std::optional<int>{}, std::optional<int>{15}}) {
        std::vector<std::uint8_t> patched = indexedGifBytes(image, bank[0], transparent);
        for (std::size_t p = 1; p < bank.size(); ++p) {
            // Each patch is applied to the result of the one before, so a byte left over from an
            // earlier palette would show in a later comparison. Palette 0 is the starting file,
            // hence the loop from 1.
            patched = withGifPalette(std::move(patched), bank[p]);
            EXPECT_EQ(patched, indexedGifBytes(image, bank[p], transparent)) << "palette " << p;
        }
    }
}

TEST(Gif, DamagedAndUnusualFilesAreRefusedWithTheReason) {
    const std::vector<std::uint8_t> file = indexedGifBytes(patternImage(8, 4), patternPalette(1), std::nullopt);
    // A second frame: the image record again before the trailer.
    std::vector<std::uint8_t> twoFrames(file.begin(), file.end() - 1);
    // The trailer was dropped from the first copy, and this range brings it back at the end. The
    // file is thus well formed and differs only in having two frames.
    twoFrames.insert(twoFrames.end(), file.begin() + afterColourTable, file.end());
    std::vector<std::uint8_t> hugeScreen = file;
    put16(hugeScreen, screenWidthAt, 65535);
    // The height is the two bytes after the width.
    put16(hugeScreen, screenWidthAt + 2, 65535);
    std::vector<std::uint8_t> narrowScreen = file;  // the 8-wide frame on a 4-wide screen
    put16(narrowScreen, screenWidthAt, 4);
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(file.size() / 2));
    std::vector<std::uint8_t> noFrame(file.begin(), file.begin() + afterColourTable);
    // The semicolon is the GIF trailer, so this file ends properly and lacks nothing but a frame.
    noFrame.push_back(';');
    // Found by the fuzzer: giflib fails inside this frame's descriptor with no error code.
    std::vector<std::uint8_t> badDescriptor(file.begin(), file.begin() + afterColourTable);
    badDescriptor.insert(badDescriptor.end(), {0x2C, 0, 0, 0, 0x89, 0x44, 0x59, 0x98, 0xC6, 0x3B});

    // The narrow screen has only its width changed, so its refusal speaks of an 8 × 4 frame on a 4
    // × 4 screen. The empty-screen row is complete as far as its 13 bytes go, which gets it past
    // the signature and on to the size check.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "not a readable GIF file"},
        {"not a GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "not a readable GIF file"},
        {"an empty screen", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0}, "a screen of 0 × 0 holds no pixel"},
        {"cut in the middle", cut, "not a readable GIF file"},
        {"two frames", twoFrames, "a GIF of several frames (an animation)"},
        {"a screen too large", hugeScreen, "a screen of 65535 × 65535 is too large"},
        {"a frame outside the screen", narrowScreen, "the first frame, 8 × 4 at 0, 0, lies outside the 4 × 4 screen"},
        {"no frame", noFrame, "it holds no frame"},
        {"a frame's descriptor cut short", badDescriptor, "not a readable GIF file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(refusalOf(c.bytes), HasSubstr(c.says));
    }
}

// The table's row: named by its extension, known by its signature.
TEST(Gif, IsARowOfTheImageFormatTable) {
    const ImageFormat* gif = imageFormatNamed("gif");
    ASSERT_NE(gif, nullptr);
    // The extension is matched whatever its case, so names from a DOS disc find their row too.
    EXPECT_EQ(imageFormatOfFile("S042P3.GIF"), gif);
    EXPECT_TRUE(gif->can.read && gif->can.transparency && gif->can.scale && !gif->can.asTheViewer);
    const std::vector<std::uint8_t> file = indexedGifBytes(patternImage(4, 2), patternPalette(2), 3);
    EXPECT_EQ(readPictureBytes("S042P3.gif", gif, file).indices, patternImage(4, 2).pixels);
    // With no format expected and an extension that tells nothing, the signature alone decides.
    EXPECT_EQ(readPictureBytes("sheet.dat", nullptr, file).width, 4);
    try {
        // Here the name promises PNG while the bytes are a GIF. The reader must refuse and suggest
        // the same name with the right extension, not quietly read the file.
        readPictureBytes("S043P3.png", imageFormatNamed("png"), file);
        // Reached only if nothing was thrown; without it the test would pass when the wrong file
        // is accepted.
        ADD_FAILURE() << "a GIF under a PNG's name was read";
    } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "a GIF file, not a PNG one; name it S043P3.gif");
    }
}

}  // namespace
