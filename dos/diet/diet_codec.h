#pragma once
// The DIET data-file codec: whole files in, whole files out.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace diet {

// Every fault of the codec: a damaged or foreign file, or an input over the
// format's limits. The message names the file offset and the token.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The era-C data file (header + stream) of `original`; throws Error when the
// input or its stream is over the limits of the header fields.
std::vector<std::uint8_t> compressToFile(std::span<const std::uint8_t> original);

// The original bytes of a data file of any era. Strict: a CRC mismatch, a
// truncated stream or a length that does not add up throws Error.
std::vector<std::uint8_t> decompressFile(std::span<const std::uint8_t> file);

}  // namespace diet
