#pragma once
// A picture file as read back for import: every pixel's colour, and, when the
// file is indexed, its colour numbers and its own palette in the file's order.

#include <cstdint>
#include <span>
#include <vector>

#include "formats/format_error.h"
#include "formats/game/colour.h"

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;         // width x height, top row first
    std::vector<std::uint8_t> indices;  // empty unless indexed; else one per pixel
    std::vector<Colour> fileColours;    // an indexed file's palette, in its order
};

// Larger pictures are refused before any pixel memory is taken: a whole sheet
// of the 460 sprites is about a third of a million pixels.
inline constexpr std::uint64_t maxPicturePixels = std::uint64_t{1} << 24;

// Each throws FormatError with the reason.
Picture readPng(std::span<const std::uint8_t> bytes);
Picture readBmp(std::span<const std::uint8_t> bytes);

// The rectangle's pixels (and colour numbers); it must lie inside the picture.
Picture cropPicture(const Picture& picture, int x, int y, int width, int height);
