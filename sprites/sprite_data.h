#pragma once
// The raw sprite data file as the viewer reads it: one block at a time,
// afresh from the file.

#include <cstdint>
#include <vector>

#include "formats/game/sprite_data_file.h"

// The width x height / 2 bytes of one sprite block, read afresh from the file
// every time; bytes the file cannot supply are 0.
std::vector<std::uint8_t> readSpriteBlock(std::int16_t width, std::int16_t height, std::int32_t offset);

// From here on the blocks come from these bytes rather than the file: a
// preview of mods, fixed for the run.
void useSpriteDataInMemory(std::vector<std::uint8_t> data);
