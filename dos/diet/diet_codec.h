#pragma once
// The DIET data-file codec: whole files in, whole files out.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace diet {

// Every fault of the codec: a damaged or foreign file, or an input over the
// format's limits. The message names the file offset and the token.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The three header layouts ("eras") of a data file, by the versions that
// wrote them: A = 1.00/1.00d (signature and CRC only), B = 1.02b to 1.20
// ("dlz" block right after the signature), C = 1.44/1.45f (the exit-program
// prefix, then the "dlz" block). The stream after the header is the same in all.
enum class Era { A, B, C };

// The data file (header + stream) of `original` in `era`; the same stream in
// every era. Throws Error when the input or its stream is over the format's
// limits (era A keeps no lengths, but readers hold it to the same ones).
std::vector<std::uint8_t> compressToFile(std::span<const std::uint8_t> original, Era era = Era::C);

// The era whose signature `file` starts with, if any. It looks at nothing
// else: decompressFile tells whether the rest is a sound archive.
std::optional<Era> fileEra(std::span<const std::uint8_t> file);

// The original bytes of a data file of any era. Strict: a CRC mismatch, a
// truncated stream or a length that does not add up throws Error.
std::vector<std::uint8_t> decompressFile(std::span<const std::uint8_t> file);

}  // namespace diet
