#pragma once
// Hash chains over the input for the encoder: one keyed by 3 bytes for
// matches of 3 or more, searched across the whole 8 KiB window, and one keyed
// by 2 bytes for the short matches that reach only 2304 bytes back.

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

struct MatchFinder {
    std::span<const std::uint8_t> data;
    int hashBits = 0;
    std::size_t chainMask = 0;  // chains are indexed by position modulo their size
    // Most recent position of each hash, and for each position the one before
    // it with the same hash; -1 for none.
    std::vector<std::int32_t> tripleHead;
    std::vector<std::int32_t> tripleChain;
    std::vector<std::int32_t> pairHead;
    std::vector<std::int32_t> pairChain;
    std::size_t insertedUpTo = 0;  // positions below this are in the chains
};

// Tables sized to the input, so that small inputs start quickly.
MatchFinder startMatchFinder(std::span<const std::uint8_t> data);

// The longest match for the bytes at `position`: within the window, never
// overlapping its own output (length <= distance), at most 272 bytes, and of
// length 2 only within 2304 bytes. Among equally long ones the nearest, which
// codes shortest. Positions must be asked in non-decreasing order.
Match longestMatch(MatchFinder& finder, std::size_t position);

}  // namespace diet
