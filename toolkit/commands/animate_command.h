#pragma once
// `mok2dump animate`: a run of sprites as one animation (a looping GIF), the
// frames in the order given, sprites of different sizes placed on one
// canvas by the rule of a sheet's grid cells.

#include <optional>
#include <string>

#include "toolkit/commands/sheet_layout.h"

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

void runAnimate(const AnimateRequest& request);
