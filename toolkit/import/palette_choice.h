#pragma once
// Which of several pictures to take, and in which palette, when each may name
// its own (S042P3.png): the sprite files of a folder, the frames of a sheet.
// The default export writes every sprite in all ten palettes, so a folder of
// it gives each sprite ten times; an edit is in one of them.

#include <optional>
#include <span>
#include <string>
#include <vector>

struct PaletteCandidate {
    int sprite = 0;
    std::optional<int> palette;  // the name's P digit
};

struct PaletteChoice {
    // One for each candidate: taken or left out, and the palette of one
    // taken (nothing when neither its name nor the fallback gives one).
    std::vector<bool> taken;
    std::vector<std::optional<int>> palette;
    std::string problem;  // the reason nothing can be taken, for one line; empty when chosen
};

// With `asked` (--palette N), the candidates named in palette N and those
// that name none, all in N. Without it, each in its name's palette, or the
// fallback (an atlas's meta.palette); refused when two palettes give one sprite.
PaletteChoice choosePalettes(std::span<const PaletteCandidate> candidates, std::optional<int> asked,
                             std::optional<int> fallback);
