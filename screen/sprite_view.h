#pragma once
#include <cstdint>

// Puts one sprite on show: clears the sprite area and the message line,
// prints its number and size, and writes its block plane by plane so that
// its top-left pixel lands on (0, 0).
void showSprite(std::int16_t index, std::int16_t width, std::int16_t height,
                std::int32_t offset);
