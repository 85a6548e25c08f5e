#pragma once
// SHA-256, so that tests can compare outputs with the digests the format
// note gives for its larger worked example.

#include <cstdint>
#include <span>
#include <string>

namespace diet::testing {

// Lower-case hex digest.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace diet::testing
