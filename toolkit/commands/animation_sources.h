#pragma once
// An animation's frames (a GIF's, or any file of frames the image-format
// table reads) as the pictures of the sprites named for them, in order: a
// frame is its sprite's picture, or a canvas of the largest sprite's size,
// enlarged by a whole factor, that the sprite is cut out of where animate
// placed it.

#include <optional>
#include <string>
#include <vector>

#include "formats/read_picture.h"
#include "sprites/catalogue.h"
#include "toolkit/commands/sheet_layout.h"
#include "toolkit/import/sprite_import.h"

struct AnimationSources {
    std::vector<ImportSource> sources;
    std::vector<std::string> problems;  // whole lines
};

// The frames as sources, one a sprite; a frame count other than the
// sprites' is one problem and no source.
AnimationSources animationSources(const std::string& label, std::vector<Picture> frames,
                                  const std::vector<int>& sprites, int palette, const SpriteCatalogue& catalogue,
                                  CellAlign align);

// The file read and its frames taken as above. The palette is `palette`
// when given, else the P digit of a sprite file's name, else palette 0, as
// animate writes by default. A file that cannot be read is a problem line.
AnimationSources readAnimationSources(const std::string& path, const std::vector<int>& sprites,
                                      std::optional<int> palette, const SpriteCatalogue& catalogue, CellAlign align);
