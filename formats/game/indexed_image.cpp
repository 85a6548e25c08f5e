/*
 * Makes, enlarges and combines pictures held as flat byte arrays, finding each pixel by one shared
 * offset formula.
 */
#include "formats/game/indexed_image.h"

#include <algorithm>
#include <cstddef>

namespace {

// In a picture 10 wide, x 3, y 2 is at 23. The product is formed in size_t, not int.
std::size_t at(int width, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

}  // namespace

IndexedImage blankImage(int width, int height, std::uint8_t colour) {
    // Column 0 of row `height` lies just past the last pixel, so its offset is the pixel count.
    return IndexedImage{width, height, std::vector<std::uint8_t>(at(width, 0, height), colour)};
}

IndexedImage enlargedImage(const IndexedImage& image, int factor) {
    IndexedImage large = blankImage(image.width * factor, image.height * factor, 0);
    for (int y = 0; y < large.height; ++y) {
        for (int x = 0; x < large.width; ++x) {
            // Division rounds down: at factor 3, columns 3, 4 and 5 all read source column 1.
            large.pixels[at(large.width, x, y)] = image.pixels[at(image.width, x / factor, y / factor)];
        }
    }
    return large;
}

void pasteImage(IndexedImage& image, const IndexedImage& part, int left, int top) {
    for (int y = 0; y < part.height; ++y) {
        const auto row = part.pixels.begin() + static_cast<std::ptrdiff_t>(at(part.width, 0, y));
        std::copy(row, row + part.width,
                  image.pixels.begin() + static_cast<std::ptrdiff_t>(at(image.width, left, top + y)));
    }
}
