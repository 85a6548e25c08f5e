/*
 * Decodes the compressed stream into a byte vector, token by token, until the stop code. Matches
 * copy from output already written, so the output buffer doubles as the dictionary. Each write
 * first goes through makeRoom, which grows the buffer up to a limit and fails beyond it. Control
 * bits and data bytes share one reader, so the order of the take calls is part of the format.
 */
#include "dos/diet/decoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dos/diet/bit_reader.h"
#include "dos/diet/fail.h"
#include "dos/diet/format.h"

namespace diet {
namespace {

// The most output one stream byte can stand for: a 272-byte match costs at
// least 10 bits and 2 data bytes. Sizing the first buffer by it keeps a small
// file that claims a huge original from costing a huge allocation.
constexpr std::size_t maxOutputPerStreamByte = 84;

// The pointers lead into `bytes`, whose size is the capacity; `next` marks how much is really
// written. Moving the struct keeps them valid, but a copy would still point into the old buffer.
struct Output {
    std::vector<std::uint8_t> bytes;
    std::uint8_t* begin = nullptr;
    std::uint8_t* next = nullptr;
    std::uint8_t* end = nullptr;
    std::size_t limit = 0;       // the output may never be longer
    bool limitDeclared = false;  // the header gave it, rather than the format's maximum
};

std::size_t writtenBytes(const Output& out) { return static_cast<std::size_t>(out.next - out.begin); }

// The written count is saved first, because the resize may move the buffer and leave the pointers
// stale.
void resizeOutput(Output& out, std::size_t capacity) {
    const std::size_t written = out.begin ? writtenBytes(out) : 0;
    out.bytes.resize(capacity);
    out.begin = out.bytes.data();
    out.next = out.begin + written;
    out.end = out.begin + capacity;
}

Output startOutput(std::optional<std::size_t> exactBytes, std::size_t streamBytes) {
    Output out;
    out.limit = exactBytes.value_or(maxOriginalBytes);
    out.limitDeclared = exactBytes.has_value();
    resizeOutput(out, std::min(out.limit, streamBytes * maxOutputPerStreamByte + maxMatchLength));
    return out;
}

[[noreturn]] void failTooLong(const Output& out, const BitReader& in, TokenKind kind, std::size_t count) {
    failAt(fileOffsetOf(in), tokenName(kind),
           std::to_string(count) + " more bytes after " + std::to_string(writtenBytes(out)) + " would pass " +
               (out.limitDeclared ? "the declared length of " : "the largest original, ") + std::to_string(out.limit));
}

[[gnu::noinline]] void growOutput(Output& out, std::size_t count, const BitReader& in, TokenKind kind) {
    const std::size_t needed = writtenBytes(out) + count;
    if (needed > out.limit) {
        failTooLong(out, in, kind, count);
    }
    // Doubling keeps repeated growth cheap, and the limit caps it: a full 600-byte buffer with a
    // limit of 1000 that needs 2 more bytes grows to 1000, not 1200.
    resizeOutput(out, std::min(out.limit, std::max(needed, out.bytes.size() * 2)));
}

inline void makeRoom(Output& out, std::size_t count, const BitReader& in, TokenKind kind) {
    if (static_cast<std::size_t>(out.end - out.next) < count) [[unlikely]] {
        growOutput(out, count, in, kind);
    }
}

[[noreturn]] void failBeforeStart(const Output& out, const BitReader& in, TokenKind kind, std::size_t distance) {
    failAt(fileOffsetOf(in), tokenName(kind),
           "distance " + std::to_string(distance) + " reaches before the start of the output (" +
               std::to_string(writtenBytes(out)) + " bytes so far)");
}

inline void copyMatch(Output& out, std::size_t length, std::size_t distance, const BitReader& in, TokenKind kind) {
    if (distance > writtenBytes(out)) [[unlikely]] {
        failBeforeStart(out, in, kind, distance);
    }
    makeRoom(out, length, in, kind);
    // Taken only after makeRoom, which may have moved the buffer.
    std::uint8_t* target = out.next;
    const std::uint8_t* source = target - distance;
    // At distance 1 and length 4 the source overlaps the target, and the last byte must repeat
    // four times; memcpy is not defined for that.
    if (length <= distance) {
        std::memcpy(target, source, length);
    } else {
        // DIET never overlaps, but the code can say it; copy forward as a run.
        for (std::size_t i = 0; i < length; ++i) {
            target[i] = source[i];
        }
    }
    out.next += length;
}

// After `0 1 [V]`: the high bits of the distance, interleaved with range selectors.
inline std::size_t takeLongDistance(BitReader& in, unsigned low) {
    // Each range starts where the one before ends: 1 to 512, 513 to 1024, 1025 to 2048, 2049 to
    // 4096, then 4097 to 8192. With low 0x10 and the bits 1, 1 the distance is 512 - 0x110 = 240.
    constexpr TokenKind kind = TokenKind::LongMatch;
    unsigned high = takeBit(in, kind);
    if (takeBit(in, kind)) {
        return 512 - (high << 8 | low);
    }
    if (takeBit(in, kind)) {
        return 1024 - (high << 8 | low);
    }
    high = high << 1 | takeBit(in, kind);
    if (takeBit(in, kind)) {
        return 2048 - (high << 8 | low);
    }
    high = high << 1 | takeBit(in, kind);
    if (takeBit(in, kind)) {
        return 4096 - (high << 8 | low);
    }
    // The last range has no selector after it; the next bit already belongs to the length.
    high = high << 1 | takeBit(in, kind);
    return 8192 - (high << 8 | low);
}

// The bits 1, 01, 001 and 0001 give 3 to 6. After four zeros, 1 and a bit give 7 or 8, 00 and
// three bits give 9 to 16, and 01 and a byte give 17 to 272.
inline std::size_t takeLongLength(BitReader& in) {
    constexpr TokenKind kind = TokenKind::LongMatch;
    for (std::size_t length = 3; length <= 6; ++length) {
        if (takeBit(in, kind)) {
            return length;
        }
    }
    if (takeBit(in, kind)) {
        return 7 + takeBit(in, kind);
    }
    if (takeBit(in, kind) == 0) {
        return 9 + takeBitsMsbFirst(in, 3, kind);
    }
    return 17 + takeByte(in, kind);
}

}  // namespace

std::vector<std::uint8_t> decodeStream(std::span<const std::uint8_t> stream, std::size_t fileOffset,
                                       std::optional<std::size_t> exactBytes) {
    Output out = startOutput(exactBytes, stream.size());
    BitReader in = startReading(stream, fileOffset);
    for (;;) {
        if (takeBit(in, TokenKind::Literal)) {
            const unsigned value = takeByte(in, TokenKind::Literal);
            makeRoom(out, 1, in, TokenKind::Literal);
            *out.next++ = static_cast<std::uint8_t>(value);
            continue;
        }
        if (takeBit(in, TokenKind::ShortCode) == 0) {
            constexpr TokenKind kind = TokenKind::ShortCode;
            const unsigned low = takeByte(in, kind);
            if (takeBit(in, kind)) {
                const unsigned high = takeBitsMsbFirst(in, 3, kind);
                copyMatch(out, 2, maxShortMatchDistance - (high << 8 | low), in, kind);
            } else if (low != 0xFF) {
                // Low bytes 0 to 254 give distances 256 down to 2. 0xFF would be distance 1, and
                // that code marks the special codes instead.
                copyMatch(out, 2, 256 - low, in, kind);
            } else if (takeBit(in, TokenKind::SpecialCode) == 0) {
                break;  // the stop code
            }
            // Otherwise a segment refresh: an EXE unpacker's cue, nothing to output.
            continue;
        }
        // Must be read before the distance bits: one of them may trigger a reload, which takes the
        // next two bytes as a control word.
        const unsigned low = takeByte(in, TokenKind::LongMatch);
        const std::size_t distance = takeLongDistance(in, low);
        const std::size_t length = takeLongLength(in);
        copyMatch(out, length, distance, in, TokenKind::LongMatch);
    }
    // Only an output that is too short gets here, since makeRoom has already stopped a longer one.
    if (exactBytes && writtenBytes(out) != *exactBytes) {
        failAt(fileOffsetOf(in), "stop code",
               "reached after " + std::to_string(writtenBytes(out)) + " of the declared " +
                   std::to_string(*exactBytes) + " bytes");
    }
    // Cuts the spare capacity off, so that the vector's size is the decoded length.
    out.bytes.resize(writtenBytes(out));
    return std::move(out.bytes);
}

}  // namespace diet
