#pragma once
// A picture file as read back for import: every pixel's colour, and, when the
// file is indexed, its colour numbers and its own palette in the file's order.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;            // width x height, top row first
    std::vector<std::uint8_t> indices;   // empty unless indexed; else one per pixel
    std::vector<Rgba> fileColours;       // an indexed file's palette, in its order
};

// A file that cannot be read as a picture; the message says why.
struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Larger pictures are refused before any pixel memory is taken: a whole sheet
// of the 460 sprites is about a third of a million pixels.
inline constexpr std::uint64_t maxPicturePixels = std::uint64_t{1} << 24;

enum class PictureFormat { png, bmp };

Picture readPng(std::span<const std::uint8_t> bytes);
Picture readBmp(std::span<const std::uint8_t> bytes);
Picture readPicture(PictureFormat format, std::span<const std::uint8_t> bytes);

// The rectangle's pixels (and colour numbers); it must lie inside the picture.
Picture cropPicture(const Picture& picture, int x, int y, int width, int height);
