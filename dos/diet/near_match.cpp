#include "dos/diet/near_match.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace diet {
namespace {

// Sixteen candidates a step: the compiler's vector type becomes the
// machine's vector instructions, or plain byte code where there are none.
using Lanes = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t laneCount = sizeof(Lanes);
static_assert(nearDistances % laneCount == 0);

// One byte per distance, non-zero while it is still a candidate. Lane i stands
// for distance nearDistances - i, so that the bytes the candidates compare
// lie in the same order in the data.
struct Candidates {
    alignas(laneCount) std::array<std::uint8_t, nearDistances> alive{};
};

constexpr std::size_t laneOf(std::size_t distance) { return nearDistances - distance; }

Lanes lanesAt(const std::uint8_t* bytes) {
    Lanes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    return lanes;
}

bool anyOf(Lanes lanes) {
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The candidates of `from` whose byte `offset` on equals the one at here[offset];
// whether any are left.
bool keepEqualAt(const Candidates& from, Candidates& to, const std::uint8_t* here, std::size_t offset) {
    const std::uint8_t* theirs = here - nearDistances + offset;
    const Lanes wanted = Lanes{} + here[offset];
    Lanes any{};
    for (std::size_t at = 0; at < nearDistances; at += laneCount) {
        const Lanes kept = lanesAt(&from.alive[at]) & reinterpret_cast<Lanes>(lanesAt(theirs + at) == wanted);
        std::memcpy(&to.alive[at], &kept, sizeof kept);
        any |= kept;
    }
    return anyOf(any);
}

std::size_t nearestLeft(const Candidates& candidates) {
    std::size_t lane = nearDistances - 1;
    while (candidates.alive[lane] == 0) {
        --lane;
    }
    return nearDistances - lane;
}

}  // namespace

Match longestNearMatch(const std::uint8_t* here, std::size_t reachBack, std::size_t maxLength, std::size_t atLeast) {
    if (reachBack < atLeast || maxLength < atLeast) {
        return Match{};
    }
    // A match can be no longer than its distance, so nearer ones cannot reach `atLeast`.
    Candidates candidates;
    std::fill(candidates.alive.begin() + laneOf(reachBack), candidates.alive.begin() + laneOf(atLeast) + 1,
              std::uint8_t{0xFF});
    // The last byte that must agree rules out most candidates at once.
    bool left = keepEqualAt(candidates, candidates, here, atLeast - 1);
    for (std::size_t offset = 0; offset + 1 < atLeast && left; ++offset) {
        left = keepEqualAt(candidates, candidates, here, offset);
    }
    if (!left) {
        return Match{};
    }
    // Each round, every candidate left agrees on `length` bytes and lies at least that far back.
    Candidates spare;
    Candidates* agreeing = &candidates;
    Candidates* longer = &spare;
    for (std::size_t length = atLeast; length < maxLength; ++length) {
        // The one at distance `length` agrees for `length` bytes, but cannot grow past its distance.
        std::uint8_t& capped = agreeing->alive[laneOf(length)];
        const std::uint8_t wasAlive = capped;
        capped = 0;
        if (!keepEqualAt(*agreeing, *longer, here, length)) {
            capped = wasAlive;
            return Match{length, nearestLeft(*agreeing)};
        }
        std::swap(agreeing, longer);
    }
    return Match{maxLength, nearestLeft(*agreeing)};
}

}  // namespace diet
