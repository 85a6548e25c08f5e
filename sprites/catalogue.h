#pragma once
// Where each of the 460 sprites lies in the sprite data file, and its size.
// The data file has no directory of its own; this fixed table is it.

#include <array>
#include <cstdint>

inline constexpr int spriteCount = 460;
inline constexpr int lastSpriteIndex = spriteCount - 1;

struct SpriteEntry {
    std::int16_t width = 0;   // pixels, a multiple of 8
    std::int16_t height = 0;  // pixel rows
    std::int32_t offset = 0;  // first byte in the sprite data file
};

using SpriteCatalogue = std::array<SpriteEntry, spriteCount>;

// Four bit planes of height rows of width / 8 bytes each.
constexpr std::int32_t spriteByteCount(int width, int height) { return width * height / 2; }
constexpr std::int32_t spriteByteCount(const SpriteEntry& entry) { return spriteByteCount(entry.width, entry.height); }

// Where the last sprite ends: the sprite data file holds every sprite in full
// only when it is at least this long.
inline constexpr std::int32_t spriteDataFileBytes = 156984;

// Fills all 460 entries: the fixed sizes, and offsets as their running total.
void buildCatalogue(SpriteCatalogue& catalogue);
