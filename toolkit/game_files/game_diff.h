#pragma once
// What differs between two states of the game's data: each sprite whose
// pixels differ, with how many and the rectangle they lie in; each palette
// colour, and each entry's reserved byte; the sprite data's length. Both
// `diff` and the import history's summaries are made of it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/game/palette_bank_file.h"
#include "sprites/catalogue.h"

struct SpriteDifference {
    int sprite = 0;
    int pixels = 0;  // how many differ
    // The smallest rectangle holding them, in the sprite's own pixels.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PaletteDifference {
    int palette = 0;
    int entry = 0;
    PaletteEntry was;
    PaletteEntry now;
    bool colourDiffers = false;    // blue, green or red
    bool reservedDiffers = false;  // the fourth byte, which the game never shows
};

struct GameDifference {
    std::vector<SpriteDifference> sprites;
    std::vector<PaletteDifference> palettes;
    std::size_t dataBytesWas = 0;
    std::size_t dataBytesNow = 0;

    bool empty() const { return sprites.empty() && palettes.empty() && dataBytesWas == dataBytesNow; }
};

// Every sprite of the two data files compared; bytes that a short file
// lacks read as 0, as the viewer reads them.
std::vector<SpriteDifference> spriteDifferences(const SpriteCatalogue& catalogue, std::span<const std::uint8_t> was,
                                                std::span<const std::uint8_t> now);

std::vector<PaletteDifference> paletteDifferences(const PaletteBank& was, const PaletteBank& now);

// "#1A2B3C": a colour as the messages and the JSON give it.
std::string hexColour(const PaletteEntry& entry);

// "3 sprites (40 pixels), 2 palette colours": what a difference amounts to,
// for a listing; "nothing" when it is empty.
std::string differenceSummary(const GameDifference& difference);
