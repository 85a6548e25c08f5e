#pragma once
// GIF through giflib, as pixel editors save indexed art: written with the
// palette's 16 colours as the global colour table in their order and each
// pixel the sprite's own colour number, a graphic control extension making
// the transparent index transparent; read back as its first and only frame.
// One row of the image-format table; builds without giflib leave the row out.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/game/indexed_image.h"
#include "formats/game/palette_bank_file.h"
#include "formats/read_picture.h"

// The whole file: GIF87a, or GIF89a when a transparent index needs the
// extension. Throws FormatError if giflib fails.
std::vector<std::uint8_t> indexedGifBytes(const IndexedImage& image, const PaletteRecord& palette,
                                          std::optional<int> transparentIndex);

// The same picture in another palette: only the global colour table depends
// on it, so it is patched in place rather than the pixels packed again.
std::vector<std::uint8_t> withGifPalette(std::vector<std::uint8_t> gif, const PaletteRecord& palette);

// The file's one frame on its logical screen, with its colour numbers and
// colour table (the transparent index at alpha 0). A file of several frames
// is refused, as is a screen larger than maxPicturePixels before any pixel
// memory is taken. Throws FormatError with the reason.
Picture readGif(std::span<const std::uint8_t> bytes);
