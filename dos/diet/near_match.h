#pragma once
// Matches from fewer than 272 bytes back, where a match may not run into its
// own output (length <= distance): the one part of the window that a search
// by content alone cannot rank, so it is checked distance by distance, all
// distances at once.

#include <cstddef>
#include <cstdint>

#include "dos/diet/format.h"

namespace diet {

struct Match {
    std::size_t length = 0;  // 0: none worth coding
    std::size_t distance = 0;
};

// Every distance below this is near; matches from this far back or farther
// are never cut short by their distance.
inline constexpr std::size_t nearDistances = maxMatchLength;

// The longest match at `here` from 3..nearDistances-1 bytes back, at most
// `maxLength` long and no longer than its distance, of `atLeast` (>= 3) bytes
// or more; among equally long ones the nearest. `reachBack` (< nearDistances)
// is how many bytes before `here` are data, and nearDistances bytes before it
// must be readable (bytes before the data are never matched).
Match longestNearMatch(const std::uint8_t* here, std::size_t reachBack, std::size_t maxLength, std::size_t atLeast);

}  // namespace diet
