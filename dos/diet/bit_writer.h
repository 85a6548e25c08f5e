#pragma once
// Writing the stream in the reader's order: a control word's place is
// reserved in the byte run the moment its predecessor takes its 16th bit, so
// data bytes written afterwards land behind it, as the unpacker's eager
// reload expects.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace diet {

struct BitWriter {
    std::vector<std::uint8_t> bytes{0, 0};  // the stream opens with a control word
    std::size_t wordSlot = 0;               // where the current control word goes
    unsigned word = 0;
    unsigned bitCount = 0;
};

inline void putBit(BitWriter& writer, unsigned bit) {
    writer.word |= bit << writer.bitCount;
    if (++writer.bitCount == 16) {
        writer.bytes[writer.wordSlot] = static_cast<std::uint8_t>(writer.word & 0xFF);
        writer.bytes[writer.wordSlot + 1] = static_cast<std::uint8_t>(writer.word >> 8);
        writer.wordSlot = writer.bytes.size();
        writer.bytes.push_back(0);
        writer.bytes.push_back(0);
        writer.word = 0;
        writer.bitCount = 0;
    }
}

// `count` low bits of `value`, most significant first.
inline void putBitsMsbFirst(BitWriter& writer, unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        putBit(writer, value >> i & 1);
    }
}

inline void putByte(BitWriter& writer, unsigned value) { writer.bytes.push_back(static_cast<std::uint8_t>(value)); }

// Stores the last control word, even an empty one: after a stop code that
// filled its word, the unpacker has already reloaded and expects it there.
std::vector<std::uint8_t> finishStream(BitWriter&& writer);

}  // namespace diet
