#include "dos/diet/match_finder.h"

#include <algorithm>

namespace diet {
namespace {

constexpr std::size_t windowMask = windowBytes - 1;

std::size_t tripleHash(const std::uint8_t* bytes) {
    const std::uint32_t key = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
    return (key * 2654435761u) >> 16;
}

std::size_t pairKey(const std::uint8_t* bytes) {
    return std::size_t{bytes[0]} << 8 | bytes[1];
}

void insertUpTo(MatchFinder& finder, std::size_t position) {
    const std::uint8_t* data = finder.data.data();
    const std::size_t size = finder.data.size();
    for (std::size_t at = finder.insertedUpTo; at < position; ++at) {
        const auto here = static_cast<std::int32_t>(at);
        if (at + 2 < size) {
            std::int32_t& head = finder.tripleHead[tripleHash(data + at)];
            finder.tripleChain[at & windowMask] = head;
            head = here;
        }
        if (at + 1 < size) {
            std::int32_t& head = finder.pairHead[pairKey(data + at)];
            finder.pairChain[at & windowMask] = head;
            head = here;
        }
    }
    finder.insertedUpTo = std::max(finder.insertedUpTo, position);
}

std::size_t commonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && a[length] == b[length]) {
        ++length;
    }
    return length;
}

// The chain is searched before `position` itself is inserted, so the entry of
// a candidate a full window back has not been overwritten yet.
Match longestTripleMatch(const MatchFinder& finder, std::size_t position, std::size_t maxLength) {
    const std::uint8_t* data = finder.data.data();
    const std::uint8_t* here = data + position;
    Match best{minMatchLength, 0};  // only 3 bytes or more count here
    std::int32_t candidate = finder.tripleHead[tripleHash(here)];
    while (candidate >= 0) {
        const std::size_t distance = position - static_cast<std::size_t>(candidate);
        if (distance > windowBytes) {
            break;
        }
        const std::size_t limit = std::min(maxLength, distance);
        const std::uint8_t* there = data + candidate;
        // The byte that would make it longer than the best is the likeliest to differ.
        if (limit > best.length && there[best.length] == here[best.length]) {
            const std::size_t length = commonLength(there, here, limit);
            if (length > best.length) {
                best = Match{length, distance};
                if (length == maxLength) {
                    break;
                }
            }
        }
        const std::int32_t older = finder.tripleChain[static_cast<std::size_t>(candidate) & windowMask];
        if (older >= candidate) {
            break;
        }
        candidate = older;
    }
    return best.distance != 0 ? best : Match{};
}

Match nearestPairMatch(const MatchFinder& finder, std::size_t position) {
    const std::uint8_t* here = finder.data.data() + position;
    std::int32_t candidate = finder.pairHead[pairKey(here)];
    // A 2-byte match one byte back would overlap itself; take the one before.
    if (candidate >= 0 && position - static_cast<std::size_t>(candidate) == 1) {
        candidate = finder.pairChain[static_cast<std::size_t>(candidate) & windowMask];
    }
    if (candidate < 0) {
        return Match{};
    }
    const std::size_t distance = position - static_cast<std::size_t>(candidate);
    if (distance < 2 || distance > maxShortMatchDistance) {
        return Match{};
    }
    return Match{minMatchLength, distance};
}

}  // namespace

Match longestMatch(MatchFinder& finder, std::size_t position) {
    insertUpTo(finder, position);
    const std::size_t maxLength = std::min(maxMatchLength, finder.data.size() - position);
    if (maxLength < minMatchLength) {
        return Match{};
    }
    if (maxLength > minMatchLength) {
        const Match triple = longestTripleMatch(finder, position, maxLength);
        if (triple.length != 0) {
            return triple;
        }
    }
    return nearestPairMatch(finder, position);
}

}  // namespace diet
