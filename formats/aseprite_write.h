#pragma once
// A sprite as an .aseprite file the editor opens as it is: indexed, the
// palette's 16 colours, one layer of the game's colour numbers. With a
// transparent index the layer is an ordinary one, that index see-through;
// without, it is the background layer, every pixel opaque. Several frames
// make an animation, each shown for its delay.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/game/indexed_image.h"
#include "formats/game/palette_bank_file.h"

std::vector<std::uint8_t> indexedAsepriteBytes(const IndexedImage& image, const PaletteRecord& palette,
                                               std::optional<int> transparentIndex);

// Equal-sized frames in order, each shown for delayMs.
std::vector<std::uint8_t> animatedAsepriteBytes(std::span<const IndexedImage> frames, const PaletteRecord& palette,
                                                std::optional<int> transparentIndex, int delayMs);
