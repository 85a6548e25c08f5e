#pragma once
// Turns the sprite on screen into a 4-bit BMP file named after the sprite
// and palette numbers.

#include <cstdint>
#include <string>
#include <string_view>

#include "export/bmp_header.h"
#include "palette/palette_bank.h"

// "S***P*.bmp" with the digits filled in: sprite 42, palette 3 gives S042P3.bmp.
std::string makeDumpFileName(std::int16_t palette, std::int16_t sprite);

// Writes the header and the pixels read back from the screen (bottom row
// first, two pixels a byte) to the file, replacing any old one, then reports
// the file on the message line. The sprite must be on show at (0, 0).
void writeSpriteBmp(std::string_view fileName, BmpHeader& header, const PaletteRecord& palette,
                    std::int16_t width, std::int16_t height);
