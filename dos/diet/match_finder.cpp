#include "dos/diet/match_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace diet {
namespace {

constexpr int minHashBits = 10;
constexpr int maxHashBits = 14;
constexpr std::size_t longMatchMinimum = 3;
constexpr std::int32_t none = -1;
// The trees hold the far positions by their first treeKeyBytes bytes (hashed),
// so that each is small; shorter far matches are found by gramHead/gramChain.
constexpr std::size_t treeKeyBytes = 8;
constexpr std::size_t gramLengths = treeKeyBytes - longMatchMinimum;
static_assert(treeKeyBytes <= sizeof(std::uint64_t));
// Small enough that the chains' heads for every length stay in a near cache.
constexpr int maxGramHashBits = 13;
// A far position whose first treeKeyBytes bytes are one value starts a run;
// its tree is that of its value and the run's length from it, counted up to a
// whole match length: treeKeyBytes..maxMatchLength.
constexpr std::size_t runLengths = maxMatchLength - treeKeyBytes + 1;
constexpr std::size_t byteValues = 256;

int gramHashBits(const MatchFinder& finder) { return std::min(finder.hashBits, maxGramHashBits); }

// Up to 8 bytes from `bytes` as one little-endian word, the rest zero.
std::uint64_t wordAt(const std::uint8_t* bytes, std::size_t available) {
    std::uint64_t word = 0;
    if (available >= sizeof word) {
        std::memcpy(&word, bytes, sizeof word);
    } else {
        std::memcpy(&word, bytes, available);
    }
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

// The bits of a word (wordAt) that hold its first `length` (3..8) bytes.
std::uint64_t firstBytes(std::uint64_t word, std::size_t length) {
    return length >= 8 ? word : word & ((std::uint64_t{1} << (8 * length)) - 1);
}

std::size_t wordHash(std::uint64_t word, std::size_t length, int hashBits) {
    return static_cast<std::size_t>((firstBytes(word, length) * 0x9E3779B97F4A7C15u) >> (64 - hashBits));
}

// The hash of the first `length` (3..8) bytes; at least `length` must be readable.
std::size_t gramHash(const std::uint8_t* bytes, std::size_t available, std::size_t length, int hashBits) {
    return wordHash(wordAt(bytes, available), length, hashBits);
}

std::size_t tripleHash(const std::uint8_t* bytes, int hashBits) {
    const std::uint32_t key = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
    return (key * 2654435761u) >> (32 - hashBits);
}

std::size_t pairHash(const std::uint8_t* bytes, int hashBits) {
    const std::uint32_t key = std::uint32_t{bytes[0]} << 8 | bytes[1];
    return (key * 2654435761u) >> (32 - hashBits);
}

// How far a and b agree beyond the `known` bytes they are known to share, up to `limit`.
std::size_t commonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t known, std::size_t limit) {
    std::size_t length = known;
    for (; length + sizeof(std::uint64_t) <= limit; length += sizeof(std::uint64_t)) {
        std::uint64_t wordA;
        std::uint64_t wordB;
        std::memcpy(&wordA, a + length, sizeof wordA);
        std::memcpy(&wordB, b + length, sizeof wordB);
        if (const std::uint64_t differ = wordA ^ wordB) {
            const int sameBits =
                std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
            return length + static_cast<std::size_t>(sameBits) / 8;
        }
    }
    while (length < limit && a[length] == b[length]) {
        ++length;
    }
    return length;
}

// Whether the first treeKeyBytes bytes (which must be readable) are one value.
bool startsRun(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word == std::uint64_t{bytes[0]} * 0x0101010101010101u;
}

std::size_t runSlot(std::uint8_t value, std::size_t runLength) {
    return std::size_t{value} * runLengths + (runLength - treeKeyBytes);
}

// The length of the run from a position about to go into the trees that
// startsRun, up to a whole match length; the end of its run is kept for the
// positions after it.
std::size_t treedRunLength(MatchFinder& finder, std::size_t position) {
    const std::uint8_t* data = finder.data.data();
    if (position >= finder.treedRunEnd) {
        finder.treedRunEnd = position + treeKeyBytes;
        while (finder.treedRunEnd < finder.data.size() && data[finder.treedRunEnd] == data[position]) {
            ++finder.treedRunEnd;
        }
    }
    return std::min(finder.treedRunEnd - position, maxMatchLength);
}

std::int32_t& slot(std::vector<std::int32_t>& table, const MatchFinder& finder, std::size_t position) {
    return table[position & finder.slotMask];
}

// Makes `position` the root of its hash's tree. The old tree splits along the
// path to its place: what sorts before it goes under one side, the rest under
// the other. A position equal to it for a whole match length is dropped, since
// the newer one is nearer for every later search; positions that have left
// the window (`oldest`) are cut off with everything older below them.
void insertIntoTree(MatchFinder& finder, std::size_t position, std::ptrdiff_t oldest) {
    const std::uint8_t* data = finder.data.data();
    std::int32_t& root =
        startsRun(data + position)
            ? finder.runRoot[runSlot(data[position], treedRunLength(finder, position))]
            : finder.treeRoot[gramHash(data + position, maxMatchLength, treeKeyBytes, finder.hashBits)];
    std::int32_t node = root;
    root = static_cast<std::int32_t>(position);
    std::int32_t* beforeLink = &finder.subtrees[position & finder.slotMask][0];
    std::int32_t* afterLink = &finder.subtrees[position & finder.slotMask][1];
    std::size_t beforeLength = 0;  // bytes shared with the nearest neighbours so far
    std::size_t afterLength = 0;
    while (node != none && node >= oldest) {
        const auto at = static_cast<std::size_t>(node);
        std::array<std::int32_t, 2>& below = finder.subtrees[at & finder.slotMask];
        const std::size_t length =
            commonLength(data + at, data + position, std::min(beforeLength, afterLength), maxMatchLength);
        if (length == maxMatchLength) {
            *beforeLink = finder.subtrees[at & finder.slotMask][0];
            *afterLink = finder.subtrees[at & finder.slotMask][1];
            return;
        }
        // The node goes to the side it sorts on, and the walk on into its subtree towards us.
        const bool after = data[at + length] > data[position + length];
        std::int32_t* const link = after ? afterLink : beforeLink;
        std::int32_t* const next = &below[after ? 0 : 1];
        *link = node;
        beforeLink = after ? beforeLink : next;
        afterLink = after ? next : afterLink;
        beforeLength = after ? beforeLength : length;
        afterLength = after ? length : afterLength;
        node = *next;
    }
    *beforeLink = none;
    *afterLink = none;
}

// Where the head of the chain of `length`-byte strings that `word` (a
// position's wordAt) begins with is kept.
std::size_t gramHeadSlot(const MatchFinder& finder, std::uint64_t word, std::size_t length) {
    const int hashBits = gramHashBits(finder);
    return (length - longMatchMinimum) << hashBits | wordHash(word, length, hashBits);
}

std::size_t gramChainSlot(const MatchFinder& finder, std::size_t position, std::size_t length) {
    return (length - longMatchMinimum) * (finder.slotMask + 1) + (position & finder.slotMask);
}

void chainGrams(MatchFinder& finder, std::size_t position) {
    // A tree position has a whole match length after it: its word is whole.
    const std::uint64_t word = wordAt(finder.data.data() + position, sizeof word);
    for (std::size_t length = longMatchMinimum; length < treeKeyBytes; ++length) {
        std::int32_t& head = finder.gramHead[gramHeadSlot(finder, word, length)];
        finder.gramChain[gramChainSlot(finder, position, length)] = head;
        head = static_cast<std::int32_t>(position);
    }
}

// The nearest far position (from `oldest` on) whose first `length` bytes are
// those of `word` (a position's wordAt): other strings with the same hash are
// passed over.
std::int32_t nearestSharing(const MatchFinder& finder, std::uint64_t word, std::size_t length, std::ptrdiff_t oldest) {
    const std::uint8_t* data = finder.data.data();
    std::int32_t candidate = finder.gramHead[gramHeadSlot(finder, word, length)];
    while (candidate != none && candidate >= oldest) {
        if (firstBytes(wordAt(data + candidate, sizeof word) ^ word, length) == 0) {
            return candidate;
        }
        const std::int32_t older = finder.gramChain[gramChainSlot(finder, static_cast<std::size_t>(candidate), length)];
        candidate = older < candidate ? older : none;
    }
    return none;
}

void insertUpTo(MatchFinder& finder, std::size_t position) {
    const std::uint8_t* data = finder.data.data();
    const std::size_t size = finder.data.size();
    for (std::size_t at = finder.insertedUpTo; at < position; ++at) {
        const auto here = static_cast<std::int32_t>(at);
        if (at + 2 < size) {
            finder.tripleNewest[tripleHash(data + at, finder.hashBits)] = here;
        }
        if (at + treeKeyBytes <= size) {
            finder.keyNewest[gramHash(data + at, size - at, treeKeyBytes, finder.hashBits)] = here;
        }
        if (at + 1 < size) {
            std::int32_t& head = finder.pairHead[pairHash(data + at, finder.hashBits)];
            slot(finder.pairChain, finder, at) = head;
            head = here;
        }
    }
    finder.insertedUpTo = std::max(finder.insertedUpTo, position);
    // A tree position is compared for a whole match length, which the data
    // holds once the search has passed it by nearDistances.
    const std::ptrdiff_t oldest = static_cast<std::ptrdiff_t>(position) - static_cast<std::ptrdiff_t>(windowBytes);
    for (; finder.treedUpTo + nearDistances <= position; ++finder.treedUpTo) {
        insertIntoTree(finder, finder.treedUpTo, oldest);
        chainGrams(finder, finder.treedUpTo);
    }
}

// The longest match in the tree under `node` if longer than `best`, nearest
// among equals: down the tree towards the position's place, each node passed
// is older than the one before, and the first to share a length is the
// nearest that does.
Match longestInTree(const MatchFinder& finder, std::int32_t node, std::size_t position, std::size_t maxLength,
                    Match best) {
    const std::uint8_t* data = finder.data.data();
    const std::uint8_t* here = data + position;
    const std::ptrdiff_t oldest = static_cast<std::ptrdiff_t>(position) - static_cast<std::ptrdiff_t>(windowBytes);
    std::size_t beforeLength = 0;
    std::size_t afterLength = 0;
    while (node != none && node >= oldest) {
        const auto at = static_cast<std::size_t>(node);
        const std::size_t length = commonLength(data + at, here, std::min(beforeLength, afterLength), maxLength);
        if (length > best.length) {
            best = Match{length, position - at};
            if (length == maxLength) {
                break;
            }
        }
        if (data[at + length] < here[length]) {
            beforeLength = length;
            node = finder.subtrees[at & finder.slotMask][1];
        } else {
            afterLength = length;
            node = finder.subtrees[at & finder.slotMask][0];
        }
    }
    return best;
}

// The far match of a position that starts a run of `run` bytes of one value
// (treeKeyBytes or more), if longer than `best`, which the short strings'
// chains found. A far position whose run is as long matches it for the run and
// then as far as what follows the two runs agrees: its tree's search finds the
// longest. One of a shorter run matches it for its own run, and the newest in
// a tree is its nearest. One of a longer run matches for exactly the run and
// is never needed: the position of its run with exactly this run left is
// nearer and matches as long, or is not in the trees yet, and then the newest
// position in the trees, the nearest far one of all, lies in that run, and the
// chains found it.
Match longestFarRunMatch(const MatchFinder& finder, std::size_t position, std::size_t run, std::size_t maxLength,
                         Match best) {
    const std::uint8_t value = finder.data[position];
    const std::ptrdiff_t oldest = static_cast<std::ptrdiff_t>(position) - static_cast<std::ptrdiff_t>(windowBytes);
    const auto newestOf = [&](std::size_t runLength) { return finder.runRoot[runSlot(value, runLength)]; };
    Match found;
    if (run < maxLength) {
        found = longestInTree(finder, newestOf(run), position, maxLength, Match{});
    } else if (const std::int32_t at = newestOf(maxLength); at != none && at >= oldest) {
        found = Match{maxLength, position - static_cast<std::size_t>(at)};  // a run as long as the match may be
    }
    for (std::size_t shorter = std::min(run, maxLength) - 1;
         found.length == 0 && shorter > best.length && shorter >= treeKeyBytes; --shorter) {
        if (const std::int32_t at = newestOf(shorter); at != none && at >= oldest) {
            found = Match{shorter, position - static_cast<std::size_t>(at)};
        }
    }
    return found.length > best.length ? found : best;
}

// The longest match from nearDistances bytes back or farther, nearest among equals.
Match longestFarMatch(const MatchFinder& finder, std::size_t position, std::size_t maxLength) {
    const std::uint8_t* data = finder.data.data();
    const std::uint8_t* here = data + position;
    const std::ptrdiff_t oldest = static_cast<std::ptrdiff_t>(position) - static_cast<std::ptrdiff_t>(windowBytes);
    Match best;
    // Up the lengths below the tree's key: the nearest sharing `length` bytes
    // shares some more, and the next question is who shares one byte more than that.
    const std::uint64_t word = wordAt(here, finder.data.size() - position);
    for (std::size_t wanted = longMatchMinimum; wanted < treeKeyBytes; wanted = best.length + 1) {
        if (wanted > maxLength) {
            return best;
        }
        const std::int32_t at = nearestSharing(finder, word, wanted, oldest);
        if (at == none) {
            return best;
        }
        best = Match{commonLength(data + at, here, wanted, maxLength), position - static_cast<std::size_t>(at)};
    }
    if (best.length == maxLength) {
        return best;
    }
    // Someone shares a whole key: the trees hold every far position that does.
    if (startsRun(here)) {
        const std::size_t run = commonLength(here, here + 1, treeKeyBytes - 1, maxLength - 1) + 1;
        return longestFarRunMatch(finder, position, run, maxLength, best);
    }
    return longestInTree(finder, finder.treeRoot[gramHash(here, maxLength, treeKeyBytes, finder.hashBits)], position,
                         maxLength, best);
}

Match longestTripleMatch(const MatchFinder& finder, std::size_t position, std::size_t maxLength) {
    const Match far = longestFarMatch(finder, position, maxLength);
    // A near match wins a tie, being nearer; none is nearDistances long, as it
    // would run into its own output.
    const std::size_t atLeast = std::max(longMatchMinimum, far.length);
    const std::size_t reachBack = std::min(position, nearDistances - 1);
    // A near match shares the first atLeast bytes, so the newest with their hash is no farther back.
    const std::uint8_t* here = finder.data.data() + position;
    const std::int32_t newest = atLeast >= treeKeyBytes
                                    ? finder.keyNewest[gramHash(here, maxLength, treeKeyBytes, finder.hashBits)]
                                    : finder.tripleNewest[tripleHash(here, finder.hashBits)];
    if (atLeast >= nearDistances || newest == none || position - static_cast<std::size_t>(newest) > reachBack) {
        return far;
    }
    Match near;
    if (position >= nearDistances) {
        near = longestNearMatch(finder.data.data() + position, reachBack, maxLength, atLeast);
    } else {
        // The search reads nearDistances bytes back: the data's first bytes go behind filler.
        std::array<std::uint8_t, nearDistances + nearDistances + maxMatchLength> start{};
        std::copy_n(finder.data.begin(), position + maxLength, start.begin() + nearDistances);
        near = longestNearMatch(start.data() + nearDistances + position, reachBack, maxLength, atLeast);
    }
    return near.length != 0 ? near : far;
}

Match nearestPairMatch(const MatchFinder& finder, std::size_t position) {
    const std::uint8_t* data = finder.data.data();
    const std::uint8_t* here = data + position;
    for (std::int32_t candidate = finder.pairHead[pairHash(here, finder.hashBits)]; candidate != none;) {
        const std::size_t distance = position - static_cast<std::size_t>(candidate);
        if (distance > maxShortMatchDistance) {
            break;
        }
        // One byte back a 2-byte match would overlap itself.
        if (distance >= 2 && data[candidate] == here[0] && data[candidate + 1] == here[1]) {
            return Match{minMatchLength, distance};
        }
        // The chain's entry of a candidate a full window back may be newer: then it ends.
        const std::int32_t older = finder.pairChain[static_cast<std::size_t>(candidate) & finder.slotMask];
        candidate = older < candidate ? older : none;
    }
    return Match{};
}

}  // namespace

MatchFinder startMatchFinder(std::span<const std::uint8_t> data) {
    MatchFinder finder;
    finder.data = data;
    const std::size_t slots = std::min(windowBytes, std::bit_ceil(std::max<std::size_t>(data.size(), 1)));
    finder.slotMask = slots - 1;
    finder.hashBits = std::clamp(static_cast<int>(std::bit_width(data.size())), minHashBits, maxHashBits);
    const std::size_t hashSize = std::size_t{1} << finder.hashBits;
    finder.treeRoot.assign(hashSize, none);
    finder.tripleNewest.assign(hashSize, none);
    finder.keyNewest.assign(hashSize, none);
    finder.pairHead.assign(hashSize, none);
    if (data.size() > nearDistances) {
        finder.runRoot.assign(runLengths * byteValues, none);
    }
    finder.subtrees.assign(slots, {none, none});
    finder.pairChain.assign(slots, none);
    finder.gramHead.assign(gramLengths << gramHashBits(finder), none);
    finder.gramChain.assign(gramLengths * slots, none);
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
