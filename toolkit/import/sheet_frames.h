#pragma once
// A sheet's frames as the pictures they were before they were packed: cut out
// of the sheet, turned back where the packer turned them, and given back the
// transparent border a packer trims away.

#include <optional>
#include <string>

#include "formats/atlas_read.h"
#include "formats/read_picture.h"
#include "sprites/catalogue.h"

struct SheetRead {
    std::optional<Picture> sheet;
    std::string problem;  // a whole line; empty when read
};

// The sheet at the size its atlas gives: a picture larger than meta.size by
// a whole factor, every block of that size one colour, is taken at the
// atlas's size, as a sheet enlarged in an editor is; any other size is refused.
SheetRead sheetAtAtlasSize(Picture picture, const Atlas& atlas, const std::string& atlasLabel,
                           const std::string& imageLabel);

// A tileset's frames are whole cells: each is narrowed to its sprite's size
// where the tileset's alignment put it. A sprite larger than its cell, or no
// sprite of the catalogue, is left for the checks that name it.
void fitCellsToSprites(Atlas& atlas, const SpriteCatalogue& catalogue);

// Whether a trimmed frame is refused by its whole size alone, known before
// its picture is built: one import could read, but neither its sprite's size
// nor a whole number of times it.
bool refusedBySizeAlone(const AtlasFrame& frame, const SpriteCatalogue& catalogue);

struct FramePicture {
    std::optional<Picture> picture;
    std::string problem;  // after the frame's label; empty when cut
};

// The frame's whole picture. A trimmed frame's border is transparent pixels
// standing for `transparentIndex`; without one it is refused, as its
// colour is not known.
FramePicture framePicture(const Picture& sheet, const AtlasFrame& frame, std::optional<int> transparentIndex);
