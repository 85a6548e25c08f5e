#pragma once
// An .aseprite file as it is stored: the header's canvas and colour mode,
// the layers, the palette and each frame's cels, every length checked
// against the bytes. aseprite_read.cpp composes the frames from it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/game/colour.h"

enum class AsepriteDepth { indexed = 8, greyscale = 16, rgba = 32 };

// Bytes a pixel takes in each colour mode.
int asepritePixelBytes(AsepriteDepth depth);

struct AsepriteLayer {
    std::uint16_t flags = 0;
    std::uint16_t type = 0;  // an image, a group, a tilemap
    int childLevel = 0;      // 0 at the top of the tree; a group's children one more
    std::uint16_t blendMode = 0;
    std::uint8_t opacity = 255;
    std::string name = {};
};

inline constexpr std::uint16_t asepriteLayerVisible = 1;
inline constexpr std::uint16_t asepriteLayerBackground = 8;
inline constexpr std::uint16_t asepriteLayerReference = 64;
inline constexpr std::uint16_t asepriteImageLayer = 0;
inline constexpr std::uint16_t asepriteGroupLayer = 1;
inline constexpr std::uint16_t asepriteBlendNormal = 0;

struct AsepriteCel {
    int layer = 0;
    int x = 0;
    int y = 0;
    std::uint8_t opacity = 255;
    bool tilemap = false;
    std::optional<int> linkedFrame = {};  // drawn as that frame's cel of the same layer
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels = {};  // row by row, as the colour mode stores them
};

struct AsepriteFrame {
    int durationMs = 0;
    std::vector<AsepriteCel> cels = {};
};

struct AsepriteFile {
    int width = 0;
    int height = 0;
    AsepriteDepth depth = AsepriteDepth::rgba;
    bool layerOpacityValid = false;  // the header says the layers' opacity counts
    bool groupOpacityValid = false;  // ... and the groups' opacity and blend mode
    int transparentIndex = 0;        // an indexed file's see-through colour number
    std::vector<Colour> palette = {};
    std::vector<AsepriteLayer> layers = {};
    std::vector<AsepriteFrame> frames = {};
};

// Throws FormatError naming what the bytes lack or where a length lies.
AsepriteFile parseAsepriteFile(std::span<const std::uint8_t> bytes);
