// The image-format table's rows keep their own promises, which every user
// of the table relies on when it asks a row what it can do.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/image_formats.h"

namespace {

TEST(ImageFormats, EachRowGivesWhatItSaysItCan) {
    for (const ImageFormat& format : imageFormats()) {
        SCOPED_TRACE(format.name);
        EXPECT_NE(format.write, nullptr) << "every row is written";
        EXPECT_EQ(format.can.read, format.read != nullptr) << "a row that can read gives its reader, and only it";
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
        EXPECT_FALSE(format.signature.empty());
        EXPECT_EQ(imageFormatNamed(format.name), &format);
        EXPECT_EQ(imageFormatOfFile("S042P3" + std::string(format.extension)), &format);
        // The viewer's own dumps are written as the viewer writes them, with neither option.
        if (format.can.asTheViewer) {
            EXPECT_FALSE(format.can.transparency || format.can.scale);
        }
    }
    EXPECT_EQ(&defaultImageFormat(), imageFormatNamed("png"));
}

}  // namespace
