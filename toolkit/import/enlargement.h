#pragma once
// Pictures enlarged by whole pixels, as export --scale K writes them, taken
// back at their own size: each K x K block must still be one colour.

#include <optional>
#include <string>
#include <utility>

#include "formats/read_picture.h"

// The k for which the picture is k times width x height both ways (k of 2
// or more); 0 when there is none.
int enlargementOf(const Picture& picture, int width, int height);

// The first pixel, top row first, that differs from its block's top-left
// one; nothing when every factor x factor block is one colour.
std::optional<std::pair<int, int>> unevenPixel(const Picture& picture, int factor);

// "pixel x 3, y 2 differs from the rest of its 2 × 2 block; edit whole
// 2 × 2 blocks, or shrink the picture to 32 × 14": what to do about it.
std::string unevenBlockAdvice(std::pair<int, int> pixel, int factor, int width, int height);

// One pixel of each block.
Picture shrunk(const Picture& picture, int factor);
