/*
 * Turns literals and matches into a mix of single bits and whole bytes, and adds up what a match
 * costs without writing it. A leading 1 marks a literal, 01 a match of 3 bytes or more, and 00
 * either a 2-byte match or the stop code. encodeTokens tests each match before putMatch, which
 * checks nothing itself, so a direct caller has to do that test. Everything passes through one
 * BitWriter, so the order of the put calls is the format.
 */
#include "dos/diet/token_writer.h"

#include <string>

#include "dos/diet/diet_codec.h"
#include "dos/diet/format.h"

namespace diet {
namespace {

// U = T - D for the range's upper end T; V (the low byte of U) goes first,
// then U's high bits interleaved with the range selectors.
void putLongDistance(BitWriter& writer, std::size_t distance) {
    // The farthest distance of a range becomes 0. Distance 0 must not get here: it would give 512,
    // whose bit 9 is not written, and so come out as distance 512.
    const auto underTop = [distance](unsigned top) { return static_cast<unsigned>(top - distance); };
    const auto bit = [](unsigned value, int index) { return value >> index & 1; };
    if (distance <= 512) {
        const unsigned u = underTop(512);
        putByte(writer, u & 0xFF);
        putBit(writer, bit(u, 8));
        putBit(writer, 1);
    } else if (distance <= 1024) {
        const unsigned u = underTop(1024);
        putByte(writer, u & 0xFF);
        putBit(writer, bit(u, 8));
        putBitsMsbFirst(writer, 0b01, 2);
    } else if (distance <= 2048) {
        const unsigned u = underTop(2048);
        putByte(writer, u & 0xFF);
        putBit(writer, bit(u, 9));
        putBitsMsbFirst(writer, 0b00, 2);
        putBit(writer, bit(u, 8));
        putBit(writer, 1);
    } else if (distance <= 4096) {
        // Distance 3000 gives 1096 (0x448): byte 0x48, then 1, 00, 0, 0, 0, 1. After the 00, a 0
        // behind a high bit says another follows, and a 1 ends the code.
        const unsigned u = underTop(4096);
        putByte(writer, u & 0xFF);
        putBit(writer, bit(u, 10));
        putBitsMsbFirst(writer, 0b00, 2);
        putBit(writer, bit(u, 9));
        putBit(writer, 0);
        putBit(writer, bit(u, 8));
        putBit(writer, 1);
    } else {
        const unsigned u = underTop(8192);
        putByte(writer, u & 0xFF);
        putBit(writer, bit(u, 11));
        putBitsMsbFirst(writer, 0b00, 2);
        putBit(writer, bit(u, 10));
        putBit(writer, 0);
        putBit(writer, bit(u, 9));
        putBit(writer, 0);
        // No closing 1 is needed: two 0s already single out this last range.
        putBit(writer, bit(u, 8));
    }
}

// No code begins another: a 1 within the first four bits ends a short length, and after 0000 two
// more bits choose among the rest.
void putLongLength(BitWriter& writer, std::size_t length) {
    const auto count = static_cast<unsigned>(length);
    if (count <= 6) {
        // 3 -> 1, 4 -> 01, 5 -> 001, 6 -> 0001
        putBitsMsbFirst(writer, 1, static_cast<int>(count - 2));
    } else if (count <= 8) {
        putBitsMsbFirst(writer, 0b000010 | (count - 7), 6);
    } else if (count <= 16) {
        putBitsMsbFirst(writer, 0b000000, 6);
        putBitsMsbFirst(writer, count - 9, 3);
    } else {
        putBitsMsbFirst(writer, 0b000001, 6);
        // Lengths 17 to 272 become 0 to 255, just filling the byte.
        putByte(writer, count - 17);
    }
}

}  // namespace

bool isEncodableMatch(std::size_t length, std::size_t distance) {
    if (length == 2) {
        // Distance 1 would be written as 00, 0xFF, 0, which is how the stop code begins.
        return distance >= 2 && distance <= maxShortMatchDistance;
    }
    return length >= 3 && length <= maxMatchLength && distance >= 1 && distance <= windowBytes;
}

// Must change together with putMatch and its helpers, whose bits it counts: length 10 at distance
// 3000 costs 10 + 7 + 9 = 26.
std::size_t matchCostBits(std::size_t length, std::size_t distance) {
    if (length == 2) {
        return distance <= 256 ? 11 : 14;
    }
    // Prefix and V, then the distance's selector and high bits, then the length code.
    const std::size_t distanceBits = distance <= 512    ? 2
                                     : distance <= 1024 ? 3
                                     : distance <= 2048 ? 5
                                     : distance <= 4096 ? 7
                                                        : 8;
    const std::size_t lengthBits = length <= 6 ? length - 2 : length <= 8 ? 6 : length <= 16 ? 9 : 14;
    return 10 + distanceBits + lengthBits;
}

void putLiteral(BitWriter& writer, std::uint8_t value) {
    putBit(writer, 1);
    putByte(writer, value);
}

void putMatch(BitWriter& writer, std::size_t length, std::size_t distance) {
    if (length == 2) {
        putBitsMsbFirst(writer, 0b00, 2);
        if (distance <= 256) {
            putByte(writer, static_cast<unsigned>(256 - distance));
            putBit(writer, 0);
        } else {
            // Distance 1000 gives 1304 (0x518): byte 0x18, a 1, then 101.
            const auto u = static_cast<unsigned>(maxShortMatchDistance - distance);
            putByte(writer, u & 0xFF);
            putBit(writer, 1);
            putBitsMsbFirst(writer, u >> 8, 3);
        }
        return;
    }
    putBitsMsbFirst(writer, 0b01, 2);
    putLongDistance(writer, distance);
    putLongLength(writer, length);
}

// Distance 2049 also yields the byte 0xFF, but a 1 follows it there, not a 0.
void putStopCode(BitWriter& writer) {
    putBitsMsbFirst(writer, 0b00, 2);
    putByte(writer, 0xFF);
    putBitsMsbFirst(writer, 0b00, 2);
}

std::vector<std::uint8_t> encodeTokens(std::span<const Token> tokens) {
    BitWriter writer;
    for (const Token& token : tokens) {
        if (token.type == TokenType::Literal) {
            putLiteral(writer, token.literal);
        } else if (isEncodableMatch(token.length, token.distance)) {
            putMatch(writer, token.length, token.distance);
        } else {
            // The writer is local, so a throw leaves the caller no partial stream.
            throw Error("no code for a match of length " + std::to_string(token.length) + " at distance " +
                        std::to_string(token.distance));
        }
    }
    putStopCode(writer);
    return finishStream(std::move(writer));
}

}  // namespace diet
