// The PNG writers: enlarging, and the page's writer against libpng's. (The
// palette patch and the round trip are the image-format table's test; what
// the files hold is checked by an independent reader in png_interop.py.)

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "formats/png_chunk_codec.h"
#include "formats/png_write.h"
#include "formats/read_picture.h"
#include "support/test_data.h"

namespace {

TEST(PngWrite, EnlargingRepeatsEachPixel) {
    IndexedImage image = blankImage(2, 2, 0);
    image.pixels = {1, 2, 3, 4};
    const IndexedImage large = enlargedImage(image, 2);
    ASSERT_EQ(large.width, 4);
    ASSERT_EQ(large.height, 4);
    // The row 1 2 widens to 1 1 2 2 and is then written twice before the row 3 4 begins.
    EXPECT_EQ(large.pixels, (std::vector<std::uint8_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
}

// Each chunk of a file, by type, with its data and checksum as stored.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunksOf(const std::vector<std::uint8_t>& png) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length =
            std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 | std::size_t{png[at + 2]} << 8 | png[at + 3];
        chunks.emplace_back(
            std::string(png.begin() + long(at + 4), png.begin() + long(at + 8)),
            std::vector<std::uint8_t>(png.begin() + long(at + 8), png.begin() + long(at + 12 + length)));
        at += 12 + length;
    }
    return chunks;
}

// The page's writer: the libpng writer's chunks, byte for byte, but for the
// deflated image data, which libpng reads back to the same colour numbers.
TEST(PngWrite, ThePagesWriterMakesTheSameChunksAndPixelsAsLibpngs) {
    const PaletteBank bank = paletteBankFromBytes(patternPaletteFile());
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{40, 36}, std::pair{320, 200}}) {
        IndexedImage image = blankImage(width, height, 0);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            image.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 13) % 16);
        }
        for (const std::optional<int> transparent :
             {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{9}}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", transparent " +
                         (transparent ? std::to_string(*transparent) : std::string("none")));
            const std::vector<std::uint8_t> page = indexedPngByChunks(image, bank[3], transparent);
            const std::vector<std::uint8_t> native = indexedPngBytes(image, bank[3], transparent);
            auto pageChunks = chunksOf(page), nativeChunks = chunksOf(native);
            ASSERT_EQ(pageChunks.size(), nativeChunks.size());
            for (std::size_t c = 0; c < pageChunks.size(); ++c) {
                EXPECT_EQ(pageChunks[c].first, nativeChunks[c].first);
                if (pageChunks[c].first != "IDAT") {
                    EXPECT_EQ(pageChunks[c].second, nativeChunks[c].second) << pageChunks[c].first;
                }
            }
            const Picture back = readPng(page);
            EXPECT_EQ(back.indices, image.pixels);
            EXPECT_EQ(back.fileColours, readPng(native).fileColours);
            EXPECT_EQ(withPngPalette(page, bank[5]), indexedPngByChunks(image, bank[5], transparent));
        }
    }
}

}  // namespace
