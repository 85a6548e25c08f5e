/*
 * Turns a canvas into the data file's bit-plane block and back, leaving the packing itself to the
 * shared planar code.
 */
#include "demo/planes.h"

#include "pc/planar.h"

namespace demo {

std::vector<std::uint8_t> packPlanes(const Canvas& canvas) {
    return encodeSpriteBlock(canvas.pixels, canvas.width, canvas.height);
}

Canvas unpackPlanes(std::span<const std::uint8_t> block, int width, int height) {
    Canvas canvas = makeCanvas(width, height);
    canvas.pixels = decodeSpriteBlock(block, width, height);
    return canvas;
}

}  // namespace demo
