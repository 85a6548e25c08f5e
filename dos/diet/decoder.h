#pragma once
// The compressed bit stream back to bytes, the same for all three eras.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace diet {

// Decodes `stream` (which starts at `fileOffset` in its file, for messages).
// With `exactBytes` (eras B and C) the output must be exactly that long;
// without it (era A) it may not pass the largest original the format allows.
// Throws Error naming the offset and the token on any fault.
std::vector<std::uint8_t> decodeStream(std::span<const std::uint8_t> stream, std::size_t fileOffset,
                                       std::optional<std::size_t> exactBytes);

}  // namespace diet
