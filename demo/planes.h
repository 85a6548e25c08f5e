#pragma once
// A sprite's pixels as the data file keeps them: four bit planes, plane p
// holding bit p of every colour index, rows of width / 8 bytes, the leftmost
// pixel in bit 7.

#include <cstdint>
#include <span>
#include <vector>

#include "demo/canvas.h"

namespace demo {

// width x height / 2 bytes; the canvas width must be a multiple of 8.
std::vector<std::uint8_t> packPlanes(const Canvas& canvas);
// The inverse, for the preview and the tests.
Canvas unpackPlanes(std::span<const std::uint8_t> block, int width, int height);

}  // namespace demo
