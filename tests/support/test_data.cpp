/*
 * Builds test files from fixed formulas, so every run gets the same bytes.
 */
#include "support/test_data.h"

#include "sprites/catalogue.h"

std::vector<std::uint8_t> patternSpriteData() {
    std::vector<std::uint8_t> data(spriteDataFileBytes);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256
        // is 1.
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
