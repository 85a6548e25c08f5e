// A bounded, repeatable cousin of the fuzz run for plain CTest: valid files
// damaged in many small ways, each checked by the fuzz target's own rules.

#include <gtest/gtest.h>

#include "fuzz/decode_check.h"

namespace diet::testing {
namespace {

struct Lcg {
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    std::size_t below(std::size_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>(state >> 33) % bound;
    }
};

void mutate(std::vector<std::uint8_t>& bytes, Lcg& random) {
    const std::size_t kind = random.below(bytes.empty() ? 1 : 6);
    const std::size_t at = bytes.empty() ? 0 : random.below(bytes.size());
    switch (kind) {
    case 0:
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random.below(256)));
        break;
    case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << random.below(8)); break;
    case 2: bytes[at] = static_cast<std::uint8_t>(random.below(256)); break;
    case 3: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
    case 4: bytes.resize(at); break;
    // The header's length fields sit in the first 17 bytes; nudge one.
    case 5:
        bytes[random.below(std::min<std::size_t>(bytes.size(), 17))] +=
            static_cast<std::uint8_t>(random.below(3) + 255);
        break;
    }
}

TEST(DietMutation, DamagedSeedsKeepEveryPromise) {
    constexpr int roundsPerSeed = 2500;
    Lcg random;
    for (const SeedFile& seed : seedFiles()) {
        ASSERT_EQ(checkDecodeOneInput(seed.bytes), std::nullopt) << seed.name;
        for (int round = 0; round < roundsPerSeed; ++round) {
            std::vector<std::uint8_t> bytes = seed.bytes;
            const std::size_t edits = 1 + random.below(3);
            for (std::size_t e = 0; e < edits; ++e) mutate(bytes, random);
            const auto problem = checkDecodeOneInput(bytes);
            ASSERT_EQ(problem, std::nullopt) << seed.name << ", round " << round;
        }
    }
}

}  // namespace
}  // namespace diet::testing
