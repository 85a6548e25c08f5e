#pragma once
// What must hold for any bytes handed to the decoder, shared by the libFuzzer
// target and the deterministic mutation test: refusals are diet::Error only,
// output never passes the declared length, the plain reference reader agrees
// (with the same tolerances), and whatever decodes survives a round trip.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace diet::testing {

// The broken promise, if any.
std::optional<std::string> checkDecodeOneInput(std::span<const std::uint8_t> input);

struct SeedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// A few small valid files of every era, made by the codec itself.
std::vector<SeedFile> seedFiles();

}  // namespace diet::testing
