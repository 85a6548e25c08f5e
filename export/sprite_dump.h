#pragma once
// Turns the sprite on screen into a 4-bit BMP file named after the sprite
// and palette numbers.

#include <cstdint>
#include <string_view>

#include "formats/game/bmp_write.h"
#include "formats/game/dump_file_name.h"

// Writes the file of the sprite on show at (0, 0), its pixels read back from
// the screen, replacing any old one, then reports the file on the message line.
void writeSpriteBmp(std::string_view fileName, const BmpHeader& header, const PaletteRecord& palette,
                    std::int16_t width, std::int16_t height);
