#pragma once
// Reading and writing the header of a DIET data file in each of its three
// layouts (see Era).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dos/diet/diet_codec.h"

namespace diet {

struct Header {
    Era era = Era::C;
    std::size_t streamOffset = 0;  // file offset of the stream's first byte
    std::size_t streamBytes = 0;   // era A: up to the end of the file
    std::uint16_t storedCrc = 0;
    std::uint8_t flags = 0;                    // high nibble of the "dlz" block; 0 in era A
    std::optional<std::size_t> originalBytes;  // not kept in era A
};

// Throws Error for a foreign signature, a short header, the "another block"
// flag, or a stream length running past the end of the file.
Header readHeader(std::span<const std::uint8_t> file);

// Header + stream. Throws Error when a length does not fit its field.
std::vector<std::uint8_t> buildFile(Era era, std::span<const std::uint8_t> stream, std::size_t originalBytes);

}  // namespace diet
