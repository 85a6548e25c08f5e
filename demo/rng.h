#pragma once
// A small seeded generator, so that every run draws the same demo sprites.

#include <cstdint>

namespace demo {

struct Rng {
    std::uint64_t state = 0;
};

// SplitMix64: well mixed even for seeds that differ in one bit (sprite indices).
inline std::uint64_t nextRandom(Rng& rng) {
    rng.state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = rng.state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline Rng seededRng(std::uint64_t seed) {
    Rng rng{seed * 0xD1B54A32D192ED03ull + 0x5DEECE66Dull};
    nextRandom(rng);
    return rng;
}

// A whole number from lowest to highest, both included.
inline int randomBetween(Rng& rng, int lowest, int highest) {
    if (highest <= lowest) {
        return lowest;
    }
    const auto span = static_cast<std::uint64_t>(highest - lowest + 1);
    return lowest + static_cast<int>(nextRandom(rng) % span);
}

inline bool randomChance(Rng& rng, int percent) { return randomBetween(rng, 0, 99) < percent; }

}  // namespace demo
