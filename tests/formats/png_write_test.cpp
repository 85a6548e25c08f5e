// The PNG writer's own shortcut: a sprite's other palettes patch the palette
// chunk of its first file. (What the files hold is checked by an independent
// reader in png_interop.py.)

#include <gtest/gtest.h>

#include "support/test_data.h"
#include "formats/png_write.h"

namespace {

TEST(PngWrite, PatchingThePaletteGivesTheSameFileAsEncodingAfresh) {
    const PaletteBank bank = paletteBankFromBytes(patternPaletteFile());
    IndexedImage image = blankImage(24, 7, 0);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint8_t>(i * 5 % 16);
    }
    for (const std::optional<int> transparent : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{15}}) {
        std::vector<std::uint8_t> patched = indexedPngBytes(image, bank[0], transparent);
        for (std::size_t p = 1; p < bank.size(); ++p) {
            patched = withPngPalette(std::move(patched), bank[p]);
            EXPECT_EQ(patched, indexedPngBytes(image, bank[p], transparent)) << "palette " << p;
        }
    }
}

TEST(PngWrite, EnlargingRepeatsEachPixel) {
    IndexedImage image = blankImage(2, 2, 0);
    image.pixels = {1, 2, 3, 4};
    const IndexedImage large = enlargedImage(image, 2);
    ASSERT_EQ(large.width, 4);
    ASSERT_EQ(large.height, 4);
    EXPECT_EQ(large.pixels, (std::vector<std::uint8_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
}

}  // namespace
