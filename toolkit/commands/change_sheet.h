#pragma once
// A picture of changed sprites, one a row, as they were on the left and as
// they are on the right: `diff --sheet` and `apply --sheet`.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/game/palette_bank_file.h"

struct ChangeSheet {
    std::string gameFolder;  // no output may land in it
    std::string path;        // as given to --sheet
    std::vector<int> sprites;
    std::span<const std::uint8_t> was;
    std::span<const std::uint8_t> now;
    PaletteRecord palette;
    int scale = 1;
};

// Throws UsageError for a name no picture format has, checked even when no
// sprite changed (and nothing is written); ToolError when it cannot be written.
void writeChangeSheet(const ChangeSheet& sheet);
