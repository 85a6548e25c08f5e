#pragma once
// The JSON-hash atlas that `sheet` writes beside its picture, read back: which
// rectangle of the sheet holds which sprite.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/sheet_frame.h"

struct AtlasFrame {
    std::string name;     // as in the file: S042
    SheetFrame place;     // the sprite and its rectangle in the sheet
};

struct Atlas {
    std::string image;                // the sheet's file name, beside the atlas
    std::optional<int> palette;       // meta.palette, when the atlas says
    std::vector<AtlasFrame> frames;   // in sprite order
};

struct AtlasRead {
    Atlas atlas;
    std::vector<std::string> problems;   // each a whole line naming the file
};

// Checks the layout only; whether the frames fit the catalogue and the sheet
// is for the caller, which knows both.
AtlasRead readAtlas(std::string_view text, std::string_view fileLabel);
