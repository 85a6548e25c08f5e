#pragma once
// From a picture's pixels to a sprite's colour numbers 0-15. Editors renumber
// and trim indexed palettes, so a file's indices are trusted only when its
// palette opens with the target palette's 16 colours in order; otherwise every
// pixel's colour is looked up among the palette's 16.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/palette_bank_file.h"
#include "formats/read_picture.h"

struct ColourTarget {
    const PaletteRecord* palette = nullptr;
    int paletteNumber = 0;
    std::optional<int> transparentIndex;   // what a fully transparent pixel stands for
};

struct MatchedColours {
    std::vector<std::uint8_t> indices;     // one per pixel, top row first
    std::vector<std::string> problems;     // each a whole line naming the file; empty when matched
};

// True when the file's palette opens with the target's 16 colours, entry for entry.
bool keepsPaletteOrder(const Picture& picture, const PaletteRecord& palette);

MatchedColours matchColours(const Picture& picture, const ColourTarget& target,
                            std::string_view fileLabel);
