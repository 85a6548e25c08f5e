#pragma once
// The raw sprite data file: a bare run of sprite blocks, each four bit planes
// of height rows of width / 8 bytes. The file has no directory; where each
// block lies is the catalogue's (sprites/catalogue.h), given here as values.

#include <cstdint>
#include <span>
#include <vector>

#include "formats/game/game_file_names.h"

// The `byteCount` bytes of one sprite's block from `offset` on, taken from the
// data file's bytes held in memory; bytes past their end are 0.
std::vector<std::uint8_t> spriteBlockFromData(std::span<const std::uint8_t> data, std::int32_t offset,
                                              std::int32_t byteCount);
