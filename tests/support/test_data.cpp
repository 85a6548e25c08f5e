#include "support/test_data.h"

#include "sprites/catalogue.h"

std::vector<std::uint8_t> patternSpriteData() {
    std::vector<std::uint8_t> data(spriteDataFileBytes);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return data;
}

std::vector<std::uint8_t> patternPaletteFile() {
    std::vector<std::uint8_t> data(640);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return data;
}

std::vector<std::uint8_t> planarBlock(int width, int height,
                                      const std::function<int(int x, int y)>& pixelAt) {
    const int bytesPerRow = width / 8;
    const int planeBytes = bytesPerRow * height;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(planeBytes * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int colour = pixelAt(x, y);
            for (int plane = 0; plane < 4; ++plane) {
                if ((colour >> plane) & 1) {
                    block[plane * planeBytes + y * bytesPerRow + x / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
        }
    }
    return block;
}
