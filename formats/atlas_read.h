#pragma once
// A sheet's JSON atlas read back: which rectangle of the sheet holds which
// sprite. Reads the JSON hash that `sheet` writes, and what other packers and
// editors write: the JSON array form, frames named after the files packed
// (edit/S042P3.png), trimmed and rotated frames, and aliases; and
// spritesmith's result (coordinates, properties) and the object and list
// of frames its json and json_array templates write.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sheet_frame.h"

struct AtlasFrame {
    std::string name;            // as in the file (S042, edit/S042P3.png), control characters escaped
    SheetFrame place;            // the sprite, and its rectangle as it lies in the sheet
    std::optional<int> palette;  // the name's P digit (S042P3)
    std::string spriteName;      // the sprite's name after it (S120P3-knight-walk-1), for the caller to check
    bool rotated = false;        // turned 90° clockwise: place is the picture's height wide
    // A trimmed frame is the rest of a picture whose transparent border was
    // cut away: its place in that picture, and the picture's whole size.
    int sourceX = 0;
    int sourceY = 0;
    AtlasSize source;
};

// True when the frame is less than its whole picture.
bool isTrimmed(const AtlasFrame& frame);

struct Atlas {
    std::string image;  // the sheet's file name, beside the atlas
    // spritesmith's result names no picture: it is the atlas's own name with .png.
    bool imageIsAtlasName = false;
    std::optional<int> palette;           // meta.palette, when the atlas says
    std::optional<int> transparentIndex;  // meta.transparentIndex, as sheet --transparent writes it
    std::optional<AtlasSize> size;        // meta.size, the sheet's size, when the atlas says
    std::string sizeField = "meta.size";  // where the atlas says it, for messages
    std::vector<AtlasFrame> frames;       // in sprite order; a sprite may come more than once
    // A tileset's frames are its whole cells; a smaller sprite lies in its
    // cell as this says.
    std::optional<CellAlign> cellAlign = {};
};

// An atlas is four levels deep (the root, frames, a frame, its rectangle);
// an engine's extra meta data may add a few. Deeper files are refused before
// their tree is built, as copying one that deep would exhaust the stack.
inline constexpr int maxAtlasNesting = 16;

struct AtlasRead {
    Atlas atlas;
    std::vector<std::string> problems;  // each a whole line naming the file
};

// Checks the layout only (and that meta.palette and meta.transparentIndex
// are a palette and a colour number); whether the frames fit the catalogue
// and the sheet is for the caller, which knows both. A key given twice in one
// object, or a frame's name twice in the array, is refused, as JSON readers
// would each keep a different one. Keys the toolkit has no use for (an
// editor's durations, tags, layers and pivots) are passed over.
AtlasRead readAtlas(std::string_view text, std::string_view fileLabel);
