#pragma once
// The files of a pixel-art editor, .aseprite and .ase, read as pictures: the
// visible layers of each frame composed as the editor shows them, in its
// indexed, greyscale or RGBA colour mode. Written from the format's
// published description; what this reader does not compose (blend modes
// other than normal, tilemaps) is refused by name, never drawn wrongly.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/read_picture.h"

// Every such file carries this number, little-endian, after its size.
inline constexpr std::uint16_t asepriteMagic = 0xA5E0;
inline constexpr std::size_t asepriteMagicOffset = 4;

// True when the bytes carry the format's number where it belongs.
bool looksLikeAseprite(std::span<const std::uint8_t> bytes);

struct AsepriteFrames {
    std::vector<Picture> frames;  // each the whole canvas
    std::vector<int> durationsMs;
};

// Every frame; throws FormatError with the reason.
AsepriteFrames readAsepriteFrames(std::span<const std::uint8_t> bytes);

// Every frame as a picture, as the image-format table takes an animation's.
std::vector<Picture> readAsepritePictures(std::span<const std::uint8_t> bytes);

// A file of one frame as one picture; a file of several is refused, as an
// animation is where a sprite is one picture.
Picture readAseprite(std::span<const std::uint8_t> bytes);
