#pragma once
// The three header layouts ("eras") of a DIET data file, by the versions that
// wrote them: A = 1.00/1.00d (signature and CRC only), B = 1.02b to 1.20
// ("dlz" block right after the signature), C = 1.44/1.45f (the exit-program
// prefix, then the "dlz" block).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace diet {

enum class Era { A, B, C };

struct Header {
    Era era = Era::C;
    std::size_t streamOffset = 0;  // file offset of the stream's first byte
    std::size_t streamBytes = 0;   // era A: up to the end of the file
    std::uint16_t storedCrc = 0;
    std::uint8_t flags = 0;        // high nibble of the "dlz" block; 0 in era A
    std::optional<std::size_t> originalBytes;  // not kept in era A
};

// The era whose signature `file` starts with, if any; looks at nothing else.
std::optional<Era> identifyEra(std::span<const std::uint8_t> file);

// Throws Error for a foreign signature, a short header, the "another block"
// flag, or a stream length running past the end of the file.
Header readHeader(std::span<const std::uint8_t> file);

// Header + stream. Throws Error when a length does not fit its field.
std::vector<std::uint8_t> buildFile(Era era, std::span<const std::uint8_t> stream,
                                    std::size_t originalBytes);

}  // namespace diet
