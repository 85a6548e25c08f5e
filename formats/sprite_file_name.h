#pragma once
// The names of the files that hold one sprite, as the viewer and `export`
// make them and `import` reads them back (S042P3.png, S042.bmp, in any case;
// S120P3-knight-walk-1.png with the sprite's name from the names file), and
// the names of a sheet's frames in its atlas (S042).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/game/dump_file_name.h"
#include "formats/image_formats.h"

// The same name with the format's extension: S042P3.png.
std::string spriteFileName(const ImageFormat& format, int palette, int sprite);

// The same with the sprite's name after the number when it has one:
// S120P3-knight-walk-1.png.
std::string namedSpriteFileName(const ImageFormat& format, int palette, int sprite, std::string_view name);

// The frame's key in the atlas: S000 ... S459.
std::string frameName(int sprite);

struct SpriteFileName {
    int sprite = 0;              // as written: may lie outside the catalogue
    std::optional<int> palette;  // the digits after P, when present
    const ImageFormat* format = nullptr;
    std::string name;  // after a dash (S120P3-knight-walk-1), for the caller to check; may be empty
};

// "S042P3" or "S042": the sprite, and the palette when there is a P digit;
// in any case; then "-" and a sprite's name may follow (S120P3-knight-walk-1).
// Nothing for any other text.
struct SpriteStem {
    int sprite = 0;
    std::optional<int> palette;
    std::string name;
};
std::optional<SpriteStem> parseSpriteStem(std::string_view stem);

// The name without its folder; nothing when it is no such name.
std::optional<SpriteFileName> parseSpriteFileName(std::string_view fileName);

// An atlas frame's name, as packers write the name of the file they packed:
// S042, S042P3, S042P3.png, S042.bmp, with a folder before it
// (edit/S042P3.png) or a frame number after it ("S042P3 0.png").
std::optional<SpriteStem> parseFrameName(std::string_view name);
