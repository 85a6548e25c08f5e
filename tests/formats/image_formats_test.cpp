// The image-format table's rows keep their own promises, which every user
// of the table relies on when it asks a row what it can do; and every row
// that can read gives back what it wrote, known by its bytes and its name.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "formats/image_formats.h"
#include "toolkit/picture_fixtures.h"

namespace {

using ::testing::HasSubstr;

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

std::string refusalOfBytes(const std::string& fileName, const ImageFormat* named,
                           const std::vector<std::uint8_t>& bytes) {
    try {
        readPictureBytes(fileName, named, bytes);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "read";
}

TEST(ImageFormats, EachRowGivesWhatItSaysItCan) {
    for (const ImageFormat& format : imageFormats()) {
        SCOPED_TRACE(format.name);
        EXPECT_NE(format.write, nullptr) << "every row is written";
        EXPECT_EQ(format.can.read, format.read != nullptr) << "a row that can read gives its reader, and only it";
        EXPECT_NE(format.signature.empty(), format.looksLikeOne == nullptr)
            << "its files are known by a signature or by a test of the row's own, not both";
        EXPECT_EQ(imageFormatNamed(format.name), &format);
        EXPECT_EQ(imageFormatOfFile("S042P3" + std::string(format.extension)), &format);
        EXPECT_EQ(imageFormatOfFile("S042P3" + upper(format.extension)), &format);
        // The viewer's own dumps are written as the viewer writes them, with neither option.
        if (format.can.asTheViewer) {
            EXPECT_FALSE(format.can.transparency || format.can.scale);
        }
        EXPECT_TRUE(format.can.read || format.readFrames == nullptr) << "only a row that reads gives frames";
        // A file of one picture is one frame, whether or not the row's files may hold more.
        if (format.can.read) {
            const IndexedImage image = blankImage(8, 2, 5);
            const std::vector<std::uint8_t> file = format.write(image, PaletteRecord{}, std::nullopt);
            const std::string name = "S042P3" + std::string(format.extension);
            const std::vector<Picture> frames = readPictureFrames(name, &format, file);
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].pixels, readPictureBytes(name, &format, file).pixels);
        }
        EXPECT_EQ(format.can.animate, format.writeFrames != nullptr) << "a row that animates gives its writer";
        // What it animates reads back frame for frame.
        if (format.can.animate) {
            ASSERT_NE(format.readFrames, nullptr);
            const std::vector<IndexedImage> frames = {blankImage(4, 2, 1), blankImage(4, 2, 7), blankImage(4, 2, 1)};
            const std::vector<std::uint8_t> file = format.writeFrames(frames, PaletteRecord{}, 7, 100);
            const std::vector<Picture> read = readPictureFrames("walk" + std::string(format.extension), &format, file);
            ASSERT_EQ(read.size(), frames.size());
            for (std::size_t k = 0; k < frames.size(); ++k) {
                EXPECT_EQ(read[k].indices, frames[k].pixels) << "frame " << k;
            }
        }
    }
    EXPECT_EQ(&defaultImageFormat(), imageFormatNamed("png"));
}

// Every readable row, with every option it takes: what it writes reads back
// as the same colours (and colour numbers, when the file keeps them), is
// known by its bytes alone and under its own name, is refused under any
// other row's name with the name it should have, and, cut short, is refused.
TEST(ImageFormats, WhatEachReadableRowWritesComesBackAndIsKnownByItsBytes) {
    const PaletteRecord palette = patternPalette(3);
    for (const ImageFormat& format : imageFormats()) {
        // A row that only reads has nothing here to read back: its own test makes its files.
        if (!format.can.read || format.write == nullptr) {
            continue;
        }
        const std::vector<std::optional<int>> transparents = format.can.transparency
                                                                 ? std::vector<std::optional<int>>{std::nullopt, 0, 9}
                                                                 : std::vector<std::optional<int>>{std::nullopt};
        for (const std::optional<int> transparent : transparents) {
            for (const int scale : format.can.scale ? std::vector<int>{1, 3} : std::vector<int>{1}) {
                SCOPED_TRACE(std::string(format.name) + ", transparent " +
                             (transparent ? std::to_string(*transparent) : "none") + ", scale " +
                             std::to_string(scale));
                // 13 wide, so that packed rows end part-way into a byte.
                const IndexedImage image = enlargedImage(patternImage(13, 6), scale);
                const std::vector<std::uint8_t> file = format.write(image, palette, transparent);
                EXPECT_TRUE(isFileOf(format, file));

                const Picture picture = format.read(file);
                ASSERT_EQ(picture.width, image.width);
                ASSERT_EQ(picture.height, image.height);
                ASSERT_EQ(picture.pixels.size(), image.pixels.size());
                for (std::size_t i = 0; i < image.pixels.size(); ++i) {
                    const PaletteEntry& entry = palette.entries[image.pixels[i]];
                    const std::uint8_t alpha = transparent == int(image.pixels[i]) ? 0 : 255;
                    ASSERT_EQ(picture.pixels[i], (Colour{entry.red, entry.green, entry.blue, alpha})) << "pixel " << i;
                }
                // A file that keeps colour numbers keeps them, each with its colour in the file's own palette.
                if (!picture.indices.empty()) {
                    EXPECT_EQ(picture.indices, image.pixels);
                    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
                        ASSERT_LT(picture.indices[i], picture.fileColours.size());
                        ASSERT_EQ(picture.fileColours[picture.indices[i]], picture.pixels[i]) << "pixel " << i;
                    }
                }

                const std::string own = "S042P3" + upper(format.extension);
                EXPECT_EQ(readPictureBytes(own, &format, file).pixels, picture.pixels);
                EXPECT_EQ(readPictureBytes("sheet.dat", nullptr, file).pixels, picture.pixels);
                for (const ImageFormat& other : imageFormats()) {
                    if (&other != &format) {
                        EXPECT_EQ(refusalOfBytes("S042P3" + std::string(other.extension), &other, file),
                                  "a " + upper(format.name) + " file, not a " + upper(other.name) +
                                      " one; name it S042P3" + std::string(format.extension));
                    }
                }

                const std::vector<std::uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(file.size() / 2));
                EXPECT_NE(refusalOf(format.read, cut), "");
                EXPECT_NE(refusalOfBytes(own, &format, cut), "read");
            }
        }
    }
}

// A row's shortcut for the same picture in another palette gives the file
// that writing it afresh would, palette after palette.
TEST(ImageFormats, RepaintingGivesTheSameFileAsWritingAfresh) {
    const IndexedImage image = patternImage(24, 7);
    for (const ImageFormat& format : imageFormats()) {
        if (format.repaint == nullptr) {
            continue;
        }
        for (const std::optional<int> transparent :
             {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{15}}) {
            SCOPED_TRACE(std::string(format.name) + ", transparent " +
                         (transparent ? std::to_string(*transparent) : "none"));
            std::vector<std::uint8_t> repainted = format.write(image, patternPalette(0), transparent);
            for (int p = 1; p < 10; ++p) {
                repainted = format.repaint(std::move(repainted), patternPalette(p));
                EXPECT_EQ(repainted, format.write(image, patternPalette(p), transparent)) << "palette " << p;
            }
        }
    }
}

// A row that cannot read says so, whether its name or its bytes say what the
// file is, and names the rows that can.
TEST(ImageFormats, AWriteOnlyRowsFileIsRefusedNamingTheReadableOnes) {
    const std::string readable = "pictures are read from " + imageFormatNamesThat(&ImageFormatCan::read) + " files";
    for (const ImageFormat& format : imageFormats()) {
        if (format.can.read) {
            continue;
        }
        SCOPED_TRACE(format.name);
        const std::vector<std::uint8_t> file = format.write(patternImage(5, 3), patternPalette(1), std::nullopt);
        EXPECT_EQ(refusalOfBytes("look" + std::string(format.extension), &format, file),
                  upper(format.name) + " files are written, not read back; " + readable);
        EXPECT_EQ(refusalOfBytes("sheet.dat", nullptr, file),
                  upper(format.name) + " files are written, not read back; " + readable);
    }
}

}  // namespace
