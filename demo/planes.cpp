#include "demo/planes.h"

namespace {
constexpr int planeCount = 4;
constexpr int pixelsPerByte = 8;
}  // namespace

std::vector<std::uint8_t> packPlanes(const Canvas& canvas) {
    const int rowBytes = canvas.width / pixelsPerByte;
    const int planeBytes = rowBytes * canvas.height;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(planeBytes * planeCount), 0);
    for (int plane = 0; plane < planeCount; ++plane) {
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                if ((pixelAt(canvas, x, y) >> plane) & 1) {
                    const int at = plane * planeBytes + y * rowBytes + x / pixelsPerByte;
                    block[static_cast<std::size_t>(at)] |= static_cast<std::uint8_t>(0x80u >> (x % pixelsPerByte));
                }
            }
        }
    }
    return block;
}

Canvas unpackPlanes(std::span<const std::uint8_t> block, int width, int height) {
    Canvas canvas = makeCanvas(width, height);
    const int rowBytes = width / pixelsPerByte;
    const int planeBytes = rowBytes * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int colour = 0;
            for (int plane = 0; plane < planeCount; ++plane) {
                const int at = plane * planeBytes + y * rowBytes + x / pixelsPerByte;
                if (static_cast<std::size_t>(at) < block.size() && ((block[static_cast<std::size_t>(at)] << (x % pixelsPerByte)) & 0x80)) {
                    colour |= 1 << plane;
                }
            }
            plot(canvas, x, y, colour);
        }
    }
    return canvas;
}
