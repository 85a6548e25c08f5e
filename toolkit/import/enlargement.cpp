/*
 * Recognises a picture that is a whole-number enlargement of a wanted size, checks that its blocks
 * are uniform and takes it back to that size. enlargementOf gives the factor the other functions
 * need; shrunk reads only block corners, so unevenPixel has to find nothing first or differing
 * pixels are lost.
 */
#include "toolkit/import/enlargement.h"

#include "formats/game/message_text.h"
#include "toolkit/import/sprite_import.h"

namespace {

std::size_t pixelAt(const Picture& picture, int x, int y) {
    return std::size_t(y) * std::size_t(picture.width) + std::size_t(x);
}

}  // namespace

// For 32 x 14, a 64 x 28 picture gives 2. One of 64 x 42 gives 0, as 2 across and 3 down disagree,
// and so does 32 x 14 itself, whose factor is 1.
int enlargementOf(const Picture& picture, int width, int height) {
    if (width <= 0 || height <= 0 || picture.width % width != 0 || picture.height % height != 0) {
        return 0;
    }
    const int factor = picture.width / width;
    return factor >= 2 && picture.height / height == factor ? factor : 0;
}

std::optional<std::pair<int, int>> unevenPixel(const Picture& picture, int factor) {
    const bool indexed = !picture.indices.empty();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t here = pixelAt(picture, x, y);
            // Rounds down to the block's corner: with factor 2, x 5 goes to 4.
            const std::size_t corner = pixelAt(picture, x - x % factor, y - y % factor);
            // Indices are compared too, since two palette entries may hold the same colour.
            if (!(picture.pixels[here] == picture.pixels[corner]) ||
                (indexed && picture.indices[here] != picture.indices[corner])) {
                return std::pair{x, y};
            }
        }
    }
    return std::nullopt;
}

Picture shrunk(const Picture& picture, int factor) {
    Picture small;
    small.width = picture.width / factor;
    small.height = picture.height / factor;
    small.fileColours = picture.fileColours;
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            const std::size_t from = pixelAt(picture, x * factor, y * factor);
            small.pixels.push_back(picture.pixels[from]);
            if (!picture.indices.empty()) {
                small.indices.push_back(picture.indices[from]);
            }
        }
    }
    return small;
}

std::string unevenBlockAdvice(std::pair<int, int> pixel, int factor, int width, int height) {
    const std::string block = sizeText(factor, factor);
    return "pixel x " + std::to_string(pixel.first) + ", y " + std::to_string(pixel.second) +
           " differs from the rest of its " + block + " block; edit whole " + block +
           " blocks, or shrink the picture to " + sizeText(width, height);
}
