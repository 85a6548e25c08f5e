// The match finder against the rule it implements, checked by brute force at
// every position: the longest match within the window that does not overlap
// itself, the nearest among equally long ones, 2-byte matches only within
// 2304 bytes. The inputs are the ones that make a search by content alone go
// wrong: runs and short periods (where the distance caps the length), many
// equal short strings, and data past a full window.

#include <gtest/gtest.h>

#include <algorithm>

#include "diet/sample_data.h"
#include "diet/test_bytes.h"
#include "dos/diet/format.h"
#include "dos/diet/match_finder.h"

namespace diet::testing {
namespace {

Match bruteForceMatch(const Bytes& data, std::size_t position) {
    const std::size_t maxLength = std::min(maxMatchLength, data.size() - position);
    Match best;
    for (std::size_t distance = 1; distance <= std::min(position, windowBytes); ++distance) {
        const std::size_t limit = std::min(maxLength, distance);
        const std::uint8_t* there = data.data() + position - distance;
        const std::uint8_t* here = data.data() + position;
        if (limit <= best.length || there[best.length] != here[best.length]) continue;
        std::size_t length = 0;
        while (length < limit && there[length] == here[length]) ++length;
        const bool allowed = length >= 3 || (length == 2 && distance <= maxShortMatchDistance);
        if (allowed && length > best.length) best = Match{length, distance};
    }
    return best;
}

Bytes runsOf(std::size_t count, std::uint32_t seed) {
    const Bytes lengths = randomBytes(count, seed);
    Bytes bytes;
    for (std::size_t i = 0; bytes.size() < count; ++i) {
        bytes.insert(bytes.end(), lengths[i] % 300 + 1, static_cast<std::uint8_t>(i % 3));
    }
    bytes.resize(count);
    return bytes;
}

// Runs of a byte value as long as the trees' key, as a match, and either side
// of those, each with a short tail from a small alphabet: the runs of one
// length and value, and what follows them, repeat across the window.
Bytes runsWithTails(std::size_t count, std::uint32_t seed) {
    const std::size_t lengths[] = {6, 7, 8, 9, 10, 30, 270, 271, 272, 273, 600};
    const Bytes choice = randomBytes(count, seed);
    Bytes bytes;
    for (std::size_t i = 0; bytes.size() < count; ++i) {
        const std::uint8_t value = choice[i] % 5 == 0 ? 0xFF : 0;
        bytes.insert(bytes.end(), lengths[choice[i] % std::size(lengths)], value);
        for (std::size_t tail = 0; tail <= choice[i] % 3; ++tail) {
            bytes.push_back(static_cast<std::uint8_t>(1 + (choice[i] >> (2 * tail)) % 3));
        }
    }
    bytes.resize(count);
    return bytes;
}

Bytes shortPeriods(std::size_t count, std::uint32_t seed) {
    const Bytes choice = randomBytes(count, seed);
    Bytes bytes;
    for (std::size_t i = 0; bytes.size() < count; ++i) {
        const std::size_t period = choice[i] % 7 + 1;
        const std::size_t length = choice[i] * 2u % 400 + 1;
        for (std::size_t j = 0; j < length; ++j)
            bytes.push_back(static_cast<std::uint8_t>('a' + (j % period) * (i % 2 + 1)));
    }
    bytes.resize(count);
    return bytes;
}

TEST(DietMatchFinder, EveryPositionFindsWhatAFullSearchFinds) {
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"two symbols, past a window", twoSymbolBytes(windowBytes + 3000, 1)},
        {"sparse bytes in zeros, past a window", sparseBytes(windowBytes + 3000, 2)},
        {"noise, past a window", randomBytes(windowBytes + 2000, 3)},
        {"sprite-like", spriteLikeData(6000, 4)},
        {"runs", runsOf(3000, 5)},
        {"runs of key and match lengths with short tails, past a window", runsWithTails(3 * windowBytes, 7)},
        {"short periods", shortPeriods(3000, 6)},
        {"text", textBytes("the tile of a dragon is drawn with outline and shade; the sprite of a dragon is drawn "
                           "with a palette colour and the tile of the dragon is drawn again, and again, and again")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchFinder finder = startMatchFinder(c.data);
        std::size_t wrong = 0;
        for (std::size_t position = 0; position < c.data.size(); ++position) {
            const Match expected = bruteForceMatch(c.data, position);
            const Match found = longestMatch(finder, position);
            if (found.length != expected.length || found.distance != expected.distance) {
                if (++wrong <= 5) {
                    ADD_FAILURE() << "at " << position << ": found " << found.length << "@" << found.distance
                                  << ", expected " << expected.length << "@" << expected.distance;
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

}  // namespace
}  // namespace diet::testing
