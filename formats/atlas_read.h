#pragma once
// The JSON-hash atlas that `sheet` writes beside its picture, read back: which
// rectangle of the sheet holds which sprite.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sheet_frame.h"

struct AtlasFrame {
    std::string name;     // as in the file: S042
    SheetFrame place;     // the sprite and its rectangle in the sheet
};

struct Atlas {
    std::string image;                // the sheet's file name, beside the atlas
    std::optional<int> palette;       // meta.palette, when the atlas says
    std::optional<AtlasSize> size;    // meta.size, the sheet's size, when the atlas says
    std::vector<AtlasFrame> frames;   // in sprite order
};

// An atlas is four levels deep (the root, frames, a frame, its rectangle);
// an engine's extra meta data may add a few. Deeper files are refused before
// their tree is built, as copying one that deep would exhaust the stack.
inline constexpr int maxAtlasNesting = 16;

struct AtlasRead {
    Atlas atlas;
    std::vector<std::string> problems;   // each a whole line naming the file
};

// Checks the layout only (and that meta.palette is a palette number);
// whether the frames fit the catalogue and the sheet is for the caller,
// which knows both. A key given twice in one object is refused, as JSON
// readers would each keep a different one.
AtlasRead readAtlas(std::string_view text, std::string_view fileLabel);
