#pragma once
// Aseprite files built byte by byte from the format's published
// description, for the reader's tests: a header, and per frame its layers
// (in the first), palette and cels, compressed by zlib itself or raw.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/game/colour.h"

struct AsepriteLayerRecipe {
    std::string name = {};
    std::uint16_t flags = 1;  // visible
    std::uint16_t type = 0;   // an image
    std::uint16_t childLevel = 0;
    std::uint16_t blendMode = 0;
    std::uint8_t opacity = 255;
};

struct AsepriteCelRecipe {
    int layer = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels = {};  // as the colour mode stores them
    std::uint8_t opacity = 255;
    bool compressed = true;
    std::optional<int> linkedFrame = {};
};

struct AsepriteRecipe {
    int width = 0;
    int height = 0;
    int depth = 32;           // 8 indexed, 16 greyscale, 32 RGBA
    std::uint32_t flags = 1;  // the layers' opacity counts
    int transparentIndex = 0;
    std::vector<Colour> palette = {};  // written in the first frame when not empty
    std::vector<AsepriteLayerRecipe> layers = {};
    std::vector<std::vector<AsepriteCelRecipe>> frames = {};
    std::vector<int> durationsMs = {};  // 100 ms each unless given
};

std::vector<std::uint8_t> asepriteBytes(const AsepriteRecipe& recipe);

// A one-layer, one-frame file of the picture: RGBA pixels, or colour numbers
// with the palette (depth 8).
AsepriteRecipe singleCelRecipe(int width, int height, int depth, std::vector<std::uint8_t> pixels,
                               std::vector<Colour> palette = {});
