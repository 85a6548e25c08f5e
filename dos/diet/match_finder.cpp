#include "dos/diet/match_finder.h"

#include <algorithm>
#include <bit>

namespace diet {
namespace {

constexpr int minHashBits = 10;
constexpr int maxHashBits = 16;

std::size_t tripleHash(const std::uint8_t* bytes, int hashBits) {
    const std::uint32_t key = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
    return (key * 2654435761u) >> (32 - hashBits);
}

std::size_t pairHash(const std::uint8_t* bytes, int hashBits) {
    const std::uint32_t key = std::uint32_t{bytes[0]} << 8 | bytes[1];
    return (key * 2654435761u) >> (32 - hashBits);
}

void insertUpTo(MatchFinder& finder, std::size_t position) {
    const std::uint8_t* data = finder.data.data();
    const std::size_t size = finder.data.size();
    for (std::size_t at = finder.insertedUpTo; at < position; ++at) {
        const auto here = static_cast<std::int32_t>(at);
        if (at + 2 < size) {
            std::int32_t& head = finder.tripleHead[tripleHash(data + at, finder.hashBits)];
            finder.tripleChain[at & finder.chainMask] = head;
            head = here;
        }
        if (at + 1 < size) {
            std::int32_t& head = finder.pairHead[pairHash(data + at, finder.hashBits)];
            finder.pairChain[at & finder.chainMask] = head;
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

// The next older position on a chain, or -1. Chains are searched before
// `position` itself is inserted, so the entry of a candidate a full window
// back has not been overwritten yet; a newer entry means it was.
std::int32_t olderOnChain(const std::vector<std::int32_t>& chain, std::size_t mask, std::int32_t candidate) {
    const std::int32_t older = chain[static_cast<std::size_t>(candidate) & mask];
    return older < candidate ? older : -1;
}

Match longestTripleMatch(const MatchFinder& finder, std::size_t position, std::size_t maxLength) {
    const std::uint8_t* data = finder.data.data();
    const std::uint8_t* here = data + position;
    Match best{minMatchLength, 0};  // only 3 bytes or more count here
    for (std::int32_t candidate = finder.tripleHead[tripleHash(here, finder.hashBits)]; candidate >= 0;
         candidate = olderOnChain(finder.tripleChain, finder.chainMask, candidate)) {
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
    }
    return best.distance != 0 ? best : Match{};
}

Match nearestPairMatch(const MatchFinder& finder, std::size_t position) {
    const std::uint8_t* data = finder.data.data();
    const std::uint8_t* here = data + position;
    for (std::int32_t candidate = finder.pairHead[pairHash(here, finder.hashBits)]; candidate >= 0;
         candidate = olderOnChain(finder.pairChain, finder.chainMask, candidate)) {
        const std::size_t distance = position - static_cast<std::size_t>(candidate);
        if (distance > maxShortMatchDistance) {
            break;
        }
        // One byte back a 2-byte match would overlap itself.
        if (distance >= 2 && data[candidate] == here[0] && data[candidate + 1] == here[1]) {
            return Match{minMatchLength, distance};
        }
    }
    return Match{};
}

}  // namespace

MatchFinder startMatchFinder(std::span<const std::uint8_t> data) {
    MatchFinder finder;
    finder.data = data;
    const std::size_t chainSize = std::min(windowBytes, std::bit_ceil(std::max<std::size_t>(data.size(), 1)));
    finder.chainMask = chainSize - 1;
    finder.hashBits = std::clamp(static_cast<int>(std::bit_width(data.size())), minHashBits, maxHashBits);
    const std::size_t hashSize = std::size_t{1} << finder.hashBits;
    finder.tripleHead.assign(hashSize, -1);
    finder.pairHead.assign(hashSize, -1);
    finder.tripleChain.assign(chainSize, -1);
    finder.pairChain.assign(chainSize, -1);
    return finder;
}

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
