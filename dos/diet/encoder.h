#pragma once
// Bytes to the compressed bit stream.

#include <cstdint>
#include <span>
#include <vector>

namespace diet {

// The stream (stop code and closing control word included) for `original`.
// Throws Error when the input or the stream is over the format's limits.
std::vector<std::uint8_t> compressStream(std::span<const std::uint8_t> original);

}  // namespace diet
