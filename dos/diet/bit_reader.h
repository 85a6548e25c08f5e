#pragma once
// Reading the stream the way DIET's unpacker does: 16-bit control words, bits
// taken from bit 0 up, and the next word loaded the moment the 16th bit is
// taken (before any data byte the token still needs). Every read is checked;
// running out names the token being read.

#include <cstddef>
#include <cstdint>
#include <span>

namespace diet {

// The kind of token being read, for fault messages.
enum class TokenKind { Literal, ShortCode, SpecialCode, LongMatch };

const char* tokenName(TokenKind kind);

struct BitReader {
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* next = nullptr;
    const std::uint8_t* end = nullptr;
    std::size_t fileOffset = 0;  // of `begin`, so that messages give file offsets
    unsigned word = 0;
    unsigned bitsLeft = 0;  // 0 once a reload found fewer than two bytes
};

[[noreturn]] void failStreamEnd(const BitReader& reader, TokenKind kind);

inline std::size_t fileOffsetOf(const BitReader& reader) {
    return reader.fileOffset + static_cast<std::size_t>(reader.next - reader.begin);
}

inline void reloadWord(BitReader& reader) {
    if (reader.end - reader.next >= 2) {
        reader.word = unsigned{reader.next[0]} | unsigned{reader.next[1]} << 8;
        reader.next += 2;
        reader.bitsLeft = 16;
    } else {
        // Starved: harmless after the stop code, a fault on any further read.
        reader.end = reader.next;
    }
}

inline BitReader startReading(std::span<const std::uint8_t> stream, std::size_t fileOffset) {
    BitReader reader;
    reader.begin = stream.data();
    reader.next = stream.data();
    reader.end = stream.data() + stream.size();
    reader.fileOffset = fileOffset;
    reloadWord(reader);
    return reader;
}

inline unsigned takeBit(BitReader& reader, TokenKind kind) {
    if (reader.bitsLeft == 0) [[unlikely]] {
        failStreamEnd(reader, kind);
    }
    const unsigned bit = reader.word & 1;
    reader.word >>= 1;
    if (--reader.bitsLeft == 0) {
        reloadWord(reader);
    }
    return bit;
}

// `count` bits, the first one read as the most significant.
inline unsigned takeBitsMsbFirst(BitReader& reader, int count, TokenKind kind) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 1 | takeBit(reader, kind);
    }
    return value;
}

inline unsigned takeByte(BitReader& reader, TokenKind kind) {
    if (reader.next == reader.end) [[unlikely]] {
        failStreamEnd(reader, kind);
    }
    return *reader.next++;
}

}  // namespace diet
