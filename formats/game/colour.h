#pragma once
// One colour as files and pictures give it: red, green and blue, and how
// opaque (255 unless a picture says otherwise). The palette bank stores its
// colours in its own byte order (formats/palette_bank_file.h).

#include <cstdint>
#include <string>

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// "#RRGGBB", or "#RRGGBBAA" with the alpha, as the messages name a colour.
std::string hexColour(const Colour& colour, bool withAlpha = false);
