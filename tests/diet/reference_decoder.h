#pragma once
// A second, deliberately plain reader of DIET data files, written straight
// from the format's pseudo-steps and sharing no code with the codec. Tests use
// it to check the encoder's files against a stricter reader (no overlapping
// matches, the closing control word present, as other readers demand) and to
// compare the codec's decoder with it on damaged input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace diet::testing {

struct ReferenceRules {
    bool allowOverlap = false;       // a match longer than its distance
    bool requireClosingWord = true;  // the word loaded after a stop code's 16th bit
};

struct ReferenceMatch {
    std::size_t length = 0;
    std::size_t distance = 0;
};

struct ReferenceResult {
    std::optional<std::string> fault;  // set when the file is refused
    std::vector<std::uint8_t> output;
    std::vector<ReferenceMatch> matches;  // in stream order
    std::size_t literalCount = 0;
};

ReferenceResult referenceDecodeFile(std::span<const std::uint8_t> file, ReferenceRules rules);

}  // namespace diet::testing
