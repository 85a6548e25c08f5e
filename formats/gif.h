#pragma once
// GIF through giflib, as pixel editors save indexed art: written with the
// palette's 16 colours as the global colour table in their order and each
// pixel the sprite's own colour number, a graphic control extension making
// the transparent index transparent; read back as its one frame, or, for an
// animation, as each of its frames the way a viewer shows it.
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

// GIF counts a frame's time in hundredths of a second.
inline constexpr int gifDelayStepMs = 10;

// An animation of equal-sized frames, each shown for `delayMs` (to the
// nearest hundredth of a second), looping forever: GIF89a with the loop
// extension, every frame whole, so that any reader shows it without
// composing. Throws FormatError if giflib fails.
std::vector<std::uint8_t> animatedGifBytes(std::span<const IndexedImage> frames, const PaletteRecord& palette,
                                           std::optional<int> transparentIndex, int delayMs);

// Every frame as a viewer shows it on the logical screen, composed by GIF's
// disposal rules: a frame's transparent pixels leave what lies beneath, and
// after it its rectangle is kept, cleared, or put back as it was before it.
// The screen starts clear; clear is transparent in a file with a
// transparent index, else the screen's background colour. The frames keep
// their colour numbers and table (the transparent index at alpha 0) while
// one table and one transparent index serve them all, else they are
// colours only. A screen, or frames all told, larger than maxPicturePixels
// is refused before its pixel memory is taken. Throws FormatError with the
// reason.
std::vector<Picture> readGifFrames(std::span<const std::uint8_t> bytes);

// The file's one frame; a file of several frames is refused.
Picture readGif(std::span<const std::uint8_t> bytes);
