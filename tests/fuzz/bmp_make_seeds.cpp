// Writes the BMP reader's seed corpus: a small file of each depth and row
// order, and 32-bit ones with colour masks. Usage: bmp_make_seeds DIR

#include <cstdio>
#include <string>

#include "fuzz/seed_file.h"
#include "toolkit/picture_fixtures.h"

namespace {

BmpRecipe seedRecipe(int bits, bool topDown) {
    BmpRecipe recipe;
    recipe.width = 5;
    recipe.height = 3;
    recipe.bitsPerPixel = bits;
    recipe.topDown = topDown;
    // 2, 16 or 256 table entries for 1, 4 or 8 bits. Zero for 24 and 32 bits also tells the loop
    // below to store colours instead of indices.
    const std::uint32_t entries = bits <= 8 ? 1u << bits : 0;
    for (std::uint32_t e = 0; e < entries; ++e) {
        recipe.colourTable.push_back(e * 0x030507);
    }
    // One value for each of the 5 x 3 pixels. Indices wrap at the table size, so 1-bit pixels
    // alternate 0 and 1. Direct colours keep 0x80 as their top byte, since 14 * 0x112233 is
    // 0xEFDECA and never carries into it.
    for (std::uint32_t i = 0; i < 15; ++i) {
        recipe.values.push_back(entries ? i % entries : 0x80000000u + i * 0x112233);
    }
    return recipe;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bmp_make_seeds DIR\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    for (const int bits : {1, 4, 8, 24, 32}) {
        for (const bool topDown : {false, true}) {
            const std::string name = std::to_string(bits) + (topDown ? "-top-down" : "-bottom-up") + ".bmp";
            if (!writeSeed(folder + "/" + name, makeBmp(seedRecipe(bits, topDown)))) {
                return 1;
            }
        }
    }
    for (const std::uint32_t headerBytes : {40u, 124u}) {
        BmpRecipe recipe = seedRecipe(32, false);
        recipe.compression = 3;
        recipe.headerBytes = headerBytes;
        recipe.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        // The 40-byte header goes with three masks, dropping 0xFF000000; the 124-byte one keeps
        // all four.
        recipe.masks.resize(headerBytes == 40 ? 3 : 4);
        if (!writeSeed(folder + "/32-masks-" + std::to_string(headerBytes) + ".bmp", makeBmp(recipe))) {
            return 1;
        }
    }
    return 0;
}
