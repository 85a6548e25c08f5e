#pragma once
// What must hold for any bytes handed to the encoder, shared by its libFuzzer
// target: within the format's limits it writes a file that both the codec's
// decoder and the strict reference reader turn back into exactly those bytes,
// in every era; past them it refuses with diet::Error and nothing else.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/decode_check.h"

namespace diet::testing {

// The broken promise, if any.
std::optional<std::string> checkEncodeOneInput(std::span<const std::uint8_t> input);

// Plain inputs of the kinds the encoder meets, up to a full window and more.
std::vector<SeedFile> encodeSeedFiles();

}  // namespace diet::testing
