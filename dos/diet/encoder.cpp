#include "dos/diet/encoder.h"

#include <algorithm>
#include <string>

#include "dos/diet/bit_writer.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/format.h"
#include "dos/diet/match_finder.h"
#include "dos/diet/token_writer.h"

namespace diet {
namespace {

// Called the moment the stream passes the limit, so that a hopeless input
// costs no more work than it must; says how far into the input that was.
[[noreturn]] void failStreamTooLong(std::size_t position, std::size_t inputBytes) {
    throw Error("the compressed stream would be over the format's limit of " + std::to_string(maxStreamBytes) +
                " bytes (passed at input byte " + std::to_string(position) + " of " + std::to_string(inputBytes) + ")");
}

// Lazy step: a literal now and the match one byte on, if that costs fewer
// bits per byte covered than taking the current match.
bool betterOneByteOn(const Match& current, const Match& next) {
    if (next.length == 0) {
        return false;
    }
    const std::size_t currentCost = matchCostBits(current.length, current.distance);
    const std::size_t deferredCost = literalCostBits + matchCostBits(next.length, next.distance);
    return deferredCost * current.length < currentCost * (next.length + 1);
}

}  // namespace

std::vector<std::uint8_t> compressStream(std::span<const std::uint8_t> original) {
    if (original.size() > maxOriginalBytes) {
        throw Error("input of " + std::to_string(original.size()) + " bytes is over the format's limit of " +
                    std::to_string(maxOriginalBytes));
    }
    MatchFinder finder = startMatchFinder(original);
    BitWriter writer;
    // Incompressible input needs 9 bits a byte; past the limit the run stops anyway.
    writer.bytes.reserve(std::min(original.size() / 8 * 9 + 64, maxStreamBytes + 64));

    std::size_t position = 0;
    Match current = longestMatch(finder, position);
    while (position < original.size()) {
        if (current.length == 0) {
            putLiteral(writer, original[position]);
            ++position;
            current = longestMatch(finder, position);
        } else {
            const Match next = longestMatch(finder, position + 1);
            if (betterOneByteOn(current, next)) {
                putLiteral(writer, original[position]);
                ++position;
                current = next;
                continue;
            }
            putMatch(writer, current.length, current.distance);
            position += current.length;
            current = longestMatch(finder, position);
        }
        if (writer.bytes.size() > maxStreamBytes) {
            failStreamTooLong(position, original.size());
        }
    }
    putStopCode(writer);
    std::vector<std::uint8_t> stream = finishStream(std::move(writer));
    if (stream.size() > maxStreamBytes) {
        failStreamTooLong(original.size(), original.size());
    }
    return stream;
}

}  // namespace diet
