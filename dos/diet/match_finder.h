#pragma once
// The encoder's search for the longest match, with work per byte that does
// not grow with how often short strings repeat in the window:
// - from nearDistances bytes back to the window's end, binary trees (one per
//   hash of the first 8 bytes, or, where those are one value, one per value
//   and length of its run) of the positions ordered by the bytes that
//   follow them, newest at the root: the path to a position's place passes,
//   for every length, the nearest position that shares that many bytes with it;
//   for the far matches shorter than a tree's key, a hash chain per length
//   (3..7), where the first entry with the same bytes is the nearest;
// - nearer than that, where the distance caps the length, every distance is
//   checked at once (near_match.h);
// - for the 2-byte matches that reach only 2304 bytes back, a hash chain.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dos/diet/format.h"
#include "dos/diet/near_match.h"

namespace diet {

struct MatchFinder {
    std::span<const std::uint8_t> data;
    int hashBits = 0;
    std::size_t slotMask = 0;  // per-position tables are indexed by position modulo their size
    // The root of each hash's tree, and below each position the subtrees of
    // older positions whose bytes sort before ([0]) and after ([1]) its own;
    // -1 for none.
    std::vector<std::int32_t> treeRoot;
    std::vector<std::array<std::int32_t, 2>> subtrees;
    std::size_t treedUpTo = 0;  // positions below this are in the trees
    // The positions that start a run of one value as long as a tree's key, in
    // trees of their own by the value and the run's length from them (up to a
    // match length), so that the many of a long run make no deep tree.
    std::vector<std::int32_t> runRoot;
    std::size_t treedRunEnd = 0;  // where the run of the newest such position ends
    // The same far positions by their first 3, 4, ... bytes, short of a tree's
    // key: for each length the newest of each hash (gramHead) and for each
    // position the one before it with the same hash (gramChain), a table per length.
    std::vector<std::int32_t> gramHead;
    std::vector<std::int32_t> gramChain;
    // The newest position of each 3-byte hash and of each tree key's hash:
    // whether a near match can be, and one as long as a key.
    std::vector<std::int32_t> tripleNewest;
    std::vector<std::int32_t> keyNewest;
    // Most recent position of each 2-byte hash, and for each position the one
    // before it with the same hash.
    std::vector<std::int32_t> pairHead;
    std::vector<std::int32_t> pairChain;
    std::size_t insertedUpTo = 0;  // positions below this are in the tables above
};

// Tables sized to the input, so that small inputs start quickly.
MatchFinder startMatchFinder(std::span<const std::uint8_t> data);

// The longest match for the bytes at `position`: within the window, never
// overlapping its own output (length <= distance), at most 272 bytes, and of
// length 2 only within 2304 bytes. Among equally long ones the nearest, which
// codes shortest. Positions must be asked in non-decreasing order.
Match longestMatch(MatchFinder& finder, std::size_t position);

}  // namespace diet
