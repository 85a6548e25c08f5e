/*
 * Decodes a DIET file bit by bit for tests to compare against, and reports a fault in the result
 * instead of throwing it. referenceDecodeFile tells the era from the signature, reads the header,
 * checks the CRC over the stream and only then lets decodeInto turn tokens into output. Stream
 * hands out control bits and data bytes from one interleaved sequence, so the order of reads is
 * part of the format: one read out of turn shifts what follows. Refused carries a fault up to the
 * single catch, and output gathered before it stays in the result.
 */
#include "diet/reference_decoder.h"

#include <cstring>

namespace diet::testing {
namespace {

constexpr std::size_t eraACap = 0x3FFFFF;

struct Refused {
    std::string why;
};

struct Stream {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    unsigned word = 0;
    int bitsLeft = 0;
    bool starved = false;

    // Running dry is not a fault yet: a stop code may just have used the last bit, so only a
    // further read throws.
    void load() {
        if (bytes.size() - pos < 2) {
            starved = true;
            return;
        }
        word = bytes[pos] | bytes[pos + 1] << 8;
        pos += 2;
        bitsLeft = 16;
    }
    unsigned bit() {
        if (starved) throw Refused{"out of bits"};
        const unsigned b = word & 1;
        word >>= 1;
        // Refills as soon as the word is empty, not when the next bit is wanted, since the new
        // word lies ahead of the next data byte.
        if (--bitsLeft == 0) load();
        return b;
    }
    unsigned byte() {
        if (starved || pos >= bytes.size()) throw Refused{"out of bytes"};
        return bytes[pos++];
    }
};

unsigned crcArc(std::span<const std::uint8_t> bytes) {
    unsigned crc = 0;
    for (const std::uint8_t x : bytes) {
        crc ^= x;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

void decodeInto(ReferenceResult& result, Stream& in, std::size_t limit, ReferenceRules rules) {
    auto& out = result.output;
    // The checks come before the first push, so a refused match adds nothing. An overlapping copy
    // rereads bytes it has just written: distance 1 and length 5 after "A" gives six of them.
    const auto copy = [&](std::size_t length, std::size_t distance) {
        if (distance > out.size()) throw Refused{"before start"};
        if (length > distance && !rules.allowOverlap) throw Refused{"overlap"};
        if (out.size() + length > limit) throw Refused{"too long"};
        for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
        result.matches.push_back({length, distance});
    };
    in.load();
    for (;;) {
        if (in.bit()) {
            const unsigned v = in.byte();
            if (out.size() + 1 > limit) throw Refused{"too long"};
            out.push_back(static_cast<std::uint8_t>(v));
            ++result.literalCount;
            continue;
        }
        const unsigned wide = in.bit();
        const unsigned v = in.byte();
        if (wide == 0) {
            if (in.bit()) {
                unsigned h = 0;
                for (int i = 0; i < 3; ++i) h = h << 1 | in.bit();
                copy(2, 2304 - (h * 256 + v));
            } else if (v != 0xFF) {
                // FFh would mean distance 1 here but serves as an escape instead: a following 0
                // stops, a 1 carries on without output.
                copy(2, 256 - v);
            } else if (in.bit() == 0) {
                break;
            }
            continue;
        }
        // Each 0 marker bit moves on to the next range: 1 to 512, 513 to 1024, 1025 to 2048, 2049
        // to 4096, 4097 to 8192. With x = 1, v = F9h and a marker of 1, the distance is 512 - 505
        // = 7.
        std::size_t distance = 0;
        const unsigned x = in.bit();
        if (in.bit()) {
            distance = 512 - (x * 256 + v);
        } else if (in.bit()) {
            distance = 1024 - (x * 256 + v);
        } else {
            const unsigned p = in.bit();
            if (in.bit()) {
                distance = 2048 - (x * 512 + p * 256 + v);
            } else {
                const unsigned r = in.bit();
                if (in.bit()) {
                    distance = 4096 - (x * 1024 + p * 512 + r * 256 + v);
                } else {
                    const unsigned w = in.bit();
                    distance = 8192 - (x * 2048 + p * 1024 + r * 512 + w * 256 + v);
                }
            }
        }
        std::size_t length = 0;
        if (in.bit())
            length = 3;
        else if (in.bit())
            length = 4;
        else if (in.bit())
            length = 5;
        else if (in.bit())
            length = 6;
        else if (in.bit())
            length = 7 + in.bit();
        else if (in.bit() == 0)
            length = 9 + (in.bit() << 2 | in.bit() << 1 | in.bit());
        else
            length = 17 + in.byte();
        copy(length, distance);
    }
    if (in.starved && rules.requireClosingWord) throw Refused{"closing word missing"};
}

}  // namespace

ReferenceResult referenceDecodeFile(std::span<const std::uint8_t> file, ReferenceRules rules) {
    ReferenceResult result;
    try {
        const auto has = [&](std::size_t at, const char* text, std::size_t n) {
            return file.size() >= at + n && std::memcmp(file.data() + at, text, n) == 0;
        };
        std::size_t dlz = 0;
        // The text is split in two because d is a hex digit and would be taken into the escape
        // before it.
        if (has(0,
                "\x9D\x89"
                "dlz",
                5)) {
            dlz = 2;
        } else if (has(0, "\xB4\x4C\xCD\x21\x9D\x89", 6)) {
            dlz = has(6, "dlz", 3) ? 6 : 0;
        } else {
            throw Refused{"signature"};
        }
        Stream in;
        std::size_t limit = eraACap;
        unsigned storedCrc = 0;
        std::optional<std::size_t> expected;
        if (dlz == 0) {
            if (file.size() < 8) throw Refused{"short header"};
            storedCrc = file[6] | file[7] << 8;
            in.bytes = file.subspan(8);
        } else {
            if (file.size() < dlz + 11) throw Refused{"short header"};
            const auto* b = file.data() + dlz;
            if (b[3] & 0x80) throw Refused{"flag 80h"};
            const std::size_t streamLength = std::size_t(b[3] & 0x0F) << 16 | b[4] | b[5] << 8;
            storedCrc = b[6] | b[7] << 8;
            // Only the upper six bits of the first byte count: 10 E0 93 gives 4 << 16 | 93E0h =
            // 300000.
            expected = std::size_t(b[8] >> 2) << 16 | b[9] | b[10] << 8;
            limit = *expected;
            if (streamLength > file.size() - dlz - 11) throw Refused{"length past end"};
            in.bytes = file.subspan(dlz + 11, streamLength);
        }
        if (crcArc(in.bytes) != storedCrc) throw Refused{"crc"};
        decodeInto(result, in, limit, rules);
        // Excess output was already refused while decoding; this catches a stop code that comes
        // early. Era A leaves expected empty and skips the check.
        if (expected && result.output.size() != *expected) throw Refused{"short output"};
    } catch (const Refused& refused) {
        result.fault = refused.why;
    }
    return result;
}

}  // namespace diet::testing
