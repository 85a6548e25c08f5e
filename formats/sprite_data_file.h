#pragma once
// The raw sprite data file: a bare run of sprite blocks, each four bit planes
// of height rows of width / 8 bytes, located by the catalogue.

#include <cstdint>
#include <span>
#include <vector>

#include "formats/game_file_names.h"
#include "sprites/catalogue.h"

// One sprite's block taken from the data file's bytes held in memory; bytes
// past their end are 0.
std::vector<std::uint8_t> spriteBlockFromData(std::span<const std::uint8_t> data, const SpriteEntry& entry);
