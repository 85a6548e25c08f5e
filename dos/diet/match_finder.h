#pragma once
// Hash chains over the input for the encoder: a 3-byte chain for matches of
// 3 or more bytes, searched across the whole 8 KiB window, and a 2-byte chain
// for the short matches that reach only 2304 bytes back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dos/diet/format.h"

namespace diet {

struct Match {
    std::size_t length = 0;  // 0: none worth coding
    std::size_t distance = 0;
};

inline constexpr std::size_t tripleHashSize = std::size_t{1} << 16;
inline constexpr std::size_t pairCount = std::size_t{1} << 16;

struct MatchFinder {
    std::span<const std::uint8_t> data;
    // Most recent position of each key, and for each position the one before
    // it with the same key (indexed modulo the window); -1 for none.
    std::vector<std::int32_t> tripleHead = std::vector<std::int32_t>(tripleHashSize, -1);
    std::vector<std::int32_t> tripleChain = std::vector<std::int32_t>(windowBytes, -1);
    std::vector<std::int32_t> pairHead = std::vector<std::int32_t>(pairCount, -1);
    std::vector<std::int32_t> pairChain = std::vector<std::int32_t>(windowBytes, -1);
    std::size_t insertedUpTo = 0;  // positions below this are in the chains
};

// The longest match for the bytes at `position`: within the window, never
// overlapping its own output (length <= distance), at most 272 bytes, and of
// length 2 only within 2304 bytes. Among equally long ones the nearest, which
// codes shortest. Positions must be asked in non-decreasing order.
Match longestMatch(MatchFinder& finder, std::size_t position);

}  // namespace diet
