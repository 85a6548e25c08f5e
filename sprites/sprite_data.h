#pragma once
// The raw sprite data file: a bare run of sprite blocks, each four bit planes
// of height rows of width / 8 bytes, located by the catalogue.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sprites/catalogue.h"

inline constexpr std::string_view spriteDataFileName = "Sprites.m2";

// The width x height / 2 bytes of one sprite block, read afresh from the file
// every time; bytes the file cannot supply are 0.
std::vector<std::uint8_t> readSpriteBlock(std::int16_t width, std::int16_t height,
                                          std::int32_t offset);

// The same block taken from the data file's bytes held in memory; bytes past
// their end are 0.
std::vector<std::uint8_t> spriteBlockFromData(std::span<const std::uint8_t> data, const SpriteEntry& entry);
