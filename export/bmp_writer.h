#pragma once
// Turns the sprite on screen into a 4-bit BMP file named after the sprite
// and palette numbers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/bmp_header.h"
#include "palette/palette_bank.h"

// "S***P*.bmp" with the digits filled in: sprite 42, palette 3 gives S042P3.bmp.
std::string makeDumpFileName(std::int16_t palette, std::int16_t sprite);

// The whole file: the header template with the size, width, height and
// colour table filled in, then the pixels (one colour index a byte, top row
// first) packed two a byte, high nibble first, bottom row first.
std::vector<std::uint8_t> bmpFileBytes(const BmpHeader& headerTemplate, const PaletteRecord& palette,
                                       int width, int height, std::span<const std::uint8_t> pixels);

// Writes the file of the sprite on show at (0, 0), its pixels read back from
// the screen, replacing any old one, then reports the file on the message line.
void writeSpriteBmp(std::string_view fileName, const BmpHeader& header, const PaletteRecord& palette,
                    std::int16_t width, std::int16_t height);
