#pragma once
// `mok2dump animate`: a run of sprites as one animation (a looping GIF), the
// frames in the order given, sprites of different sizes placed on one
// canvas by the rule of a sheet's grid cells.

#include <optional>
#include <string>
#include <vector>

#include "formats/game/indexed_image.h"
#include "toolkit/commands/sheet_layout.h"
#include "toolkit/game_files/game_folder.h"

// A frame's time when none is asked for: ten frames a second.
inline constexpr int defaultFrameDelayMs = 100;

struct AnimateRequest {
    std::string folder = ".";
    std::string output;
    int palette = 0;
    std::string sprites;
    std::string names;  // --names FILE; empty: names.txt in the game folder, if any
    int delayMs = defaultFrameDelayMs;
    int scale = 1;
    std::optional<int> transparentIndex;
    CellAlign align = CellAlign::topLeft;
};

// The frames animate writes: each sprite on a canvas of the largest one's
// size, placed as in a grid's cell, the rest of it colour 0 or the
// transparent index, enlarged by the scale. Throws UsageError for more
// pixels than a picture may hold.
std::vector<IndexedImage> animationFrames(const GameFolder& game, const std::vector<int>& sprites,
                                          const AnimateRequest& request);

void runAnimate(const AnimateRequest& request);
