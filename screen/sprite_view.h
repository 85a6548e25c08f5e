#pragma once
#include <cstdint>

#include "sprites/catalogue.h"

// Puts one sprite on show: clears the sprite area and the message line,
// prints its number and size, and writes its block plane by plane so that
// its top-left pixel lands on (0, 0).
void showSprite(std::int16_t index, std::int16_t width, std::int16_t height, std::int32_t offset);

// Draws the sprite again from the data file as it is now, over the sprite
// area alone: its number, its size, the message line and the status line stay.
void redrawSpriteEntry(const SpriteEntry& entry);

// The same for the sprite of a catalogue entry: its number, size and offset.
void showSpriteEntry(std::int16_t index, const SpriteEntry& entry);
