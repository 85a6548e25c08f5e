#pragma once
// The sprite (and palette) a picture file stands for, read from its name as
// `export` and the viewer write it: S042P3.png, S042.bmp, in any case.

#include <optional>
#include <string_view>

#include "toolkit/read_picture.h"

struct SpriteFileName {
    int sprite = 0;                  // as written: may lie outside the catalogue
    std::optional<int> palette;      // the digits after P, when present
    PictureFormat format = PictureFormat::png;
};

// PNG or BMP by the name's extension, in any case.
std::optional<PictureFormat> pictureFormatOf(std::string_view fileName);

// The name without its folder; nothing when it is no such name.
std::optional<SpriteFileName> parseSpriteFileName(std::string_view fileName);

// An atlas frame's name: S042 gives 42.
std::optional<int> parseSpriteName(std::string_view name);
