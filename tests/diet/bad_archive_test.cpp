// Damaged and foreign files: each is refused with a message that says where
// and in which token, and never yields more than the declared length.

#include <gtest/gtest.h>

#include "diet/sample_data.h"
#include "diet/test_bytes.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/format.h"
#include "dos/diet/header.h"
#include "dos/diet/token_writer.h"

namespace diet::testing {
namespace {

// Cases below index these 33 bytes by offset: a 17-byte header with flags at 9, compressed length
// at 10 (10h = 16), stream CRC at 12 and original length at 15 (15h = 21), then 16 bytes of
// stream. Changing the sample means recounting those offsets and the messages that quote them.
constexpr std::string_view helloFileC =
    "b4 4c cd 21 9d 89 64 6c 7a 00 10 00 d8 ec 00 15 00"
    "7f 87 48 65 6c 6c 6f 2c 20 f9 9c 03 f9 21 0a ff";
constexpr std::string_view helloText = "Hello, Hello, Hello!\n";

// The message of the Error that decoding `file` throws, or "" if it decodes.
std::string refusal(const Bytes& file) {
    // Only Error counts as a refusal; an unrelated exception type passes through and fails the
    // calling test.
    try {
        decompressFile(file);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

Bytes withByte(Bytes file, std::size_t at, std::uint8_t value) {
    file.at(at) = value;
    return file;
}

// In a layout, bare digits are control bits in reading order and [XX] is a data byte in hex, so a
// case can spell out codes bit by bit.
Bytes eraCFile(const std::string& layout, std::size_t originalBytes) {
    return buildFile(Era::C, streamFromLayout(layout), originalBytes);
}

TEST(DietBadArchive, RefusalsNameTheFaultAndWhere) {
    const Bytes hello = hexBytes(helloFileC);
    // Keeps the header and 10 stream bytes, up to the first F9h. The first control word then runs
    // out inside the length code of the 7-byte match, and the word 9C 03 with its last bit is
    // gone. The fix-up makes length and CRC agree with the cut, so the token is refused and not
    // the header.
    Bytes cutInsideMatch(hello.begin(), hello.begin() + 27);
    fixUpHeader(cutInsideMatch, 17, 10);
    const Token beforeStart[] = {literalToken('A'), matchToken(3, 2)};

    struct Case {
        const char* name;
        Bytes file;
        std::string_view message;
    };
    // A changed length byte leaves the CRC right, since that covers the stream alone. For the
    // original length, 16h declares 22 bytes but the stop code comes after 21, while 14h declares
    // 20 and the final newline is one too many.
    const Case cases[] = {
        {"empty file", {}, "offset 0, header: not a DIET data file"},
        {"plain text", textBytes("Hello"), "offset 0, header: not a DIET data file"},
        {"header cut short", Bytes(hello.begin(), hello.begin() + 12),
         "offset 12, header: file ends inside the 17-byte header"},
        {"era A header cut short", hexBytes("b4 4c cd 21 9d 89 d8"),
         "offset 7, header: file ends inside the 8-byte header"},
        {"flag 80h", withByte(hello, 9, 0x80),
         "offset 9, header flags: flag 80h (another block follows) is not supported"},
        {"compressed length past the end", withByte(hello, 10, 0x11),
         "offset 10, header compressed length: 17 bytes run past the end of the file (16 bytes follow"},
        {"wrong CRC", withByte(hello, 12, 0xD9), "offset 17, stream: CRC mismatch (stored ECD9h, computed ECD8h)"},
        {"flipped stream bit", withByte(hello, 20, 0x64), "offset 17, stream: CRC mismatch"},
        {"stream cut inside a match", cutInsideMatch,
         "offset 27, match of 3 or more bytes: stream ends before the stop code"},
        {"original length declared too long", withByte(hello, 15, 0x16),
         "offset 33, stop code: reached after 21 of the declared 22 bytes"},
        {"original length declared too short", withByte(hello, 15, 0x14),
         "literal: 1 more bytes after 20 would pass the declared length of 20"},
        {"match before the start", buildFile(Era::C, encodeTokens(beforeStart), 4),
         "offset 21, match of 3 or more bytes: distance 2 reaches before the start of the output (1 bytes"},
        {"2-byte match before the start", eraCFile("0 0 [FE] 0 0 0 [FF] 0 0", 2),
         "offset 20, 2-byte match or special code: distance 2 reaches before the start"},
    };
    for (const Case& c : cases) {
        const std::string message = refusal(c.file);
        // Looks for a substring, so an expected text may leave out the offset or stop in
        // mid-sentence, as some of the cases do.
        EXPECT_NE(message.find(c.message), std::string::npos)
            << c.name << "\n  got:      " << message << "\n  expected: " << c.message;
    }
}

// Every cut of a file is refused: before the fix-up by its header, after it
// by the stream. Only a closing word that follows a stop code filling its own
// word may go missing (9.2 in the examples pins that case down).
void expectEveryCutRefused(const Bytes& file, const Bytes& original) {
    const Header header = readHeader(file);
    const std::size_t end = header.streamOffset + header.streamBytes;
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        Bytes shortened(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_NE(refusal(shortened), "") << "cut at " << cut;
        if (cut <= header.streamOffset) continue;
        fixUpHeader(shortened, header.streamOffset, cut - header.streamOffset);
        // Only a cut that loses at most the last two bytes may still decode, and then the output
        // must be complete. An earlier cut that decodes lands in the else branch and fails.
        if (cut + 2 >= end && refusal(shortened).empty()) {
            EXPECT_TRUE(decompressFile(shortened) == original) << "cut at " << cut;
        } else {
            EXPECT_NE(refusal(shortened), "") << "cut at " << cut << " with the header fixed up";
        }
    }
}

TEST(DietBadArchive, TruncatedAtEveryPoint) {
    expectEveryCutRefused(hexBytes(helloFileC), textBytes(helloText));
    const Bytes sprites = spriteLikeData(3000, 21);
    expectEveryCutRefused(compressToFile(sprites), sprites);
    expectEveryCutRefused(compressToFile(Bytes{}), Bytes{});
}

TEST(DietBadArchive, EveryFlippedBitIsRefusedUnlessItIsIgnored) {
    struct Case {
        Era era;
        std::vector<std::size_t> ignoredBits;  // byte * 8 + bit, fields a reader skips
    };
    const Bytes hello = hexBytes(helloFileC);
    const Bytes stream(hello.begin() + 17, hello.end());
    // Readers skip bits 4 to 6 of the flags byte and bits 0 and 1 of the byte with the top of the
    // original length. Era B has these bytes at 5 and 10; era C puts four more bytes in front,
    // which moves them to 9 and 14. Era A has neither field.
    const Case cases[] = {
        {Era::A, {}},
        {Era::B, {5 * 8 + 4, 5 * 8 + 5, 5 * 8 + 6, 10 * 8 + 0, 10 * 8 + 1}},
        {Era::C, {9 * 8 + 4, 9 * 8 + 5, 9 * 8 + 6, 14 * 8 + 0, 14 * 8 + 1}},
    };
    for (const Case& c : cases) {
        const Bytes file = buildFile(c.era, stream, helloText.size());
        for (std::size_t bit = 0; bit < file.size() * 8; ++bit) {
            Bytes flipped = file;
            flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            const bool ignored = std::find(c.ignoredBits.begin(), c.ignoredBits.end(), bit) != c.ignoredBits.end();
            if (ignored) {
                EXPECT_TRUE(decompressFile(flipped) == textBytes(helloText)) << "bit " << bit;
            } else {
                EXPECT_NE(refusal(flipped), "") << "era " << static_cast<int>(c.era) << " bit " << bit;
            }
        }
    }
}

TEST(DietBadArchive, DamagedStreamBehindAGoodCrcStaysWithinTheDeclaredLength) {
    const Bytes original = spriteLikeData(3000, 22);
    const Bytes file = compressToFile(original);
    const Header header = readHeader(file);
    for (std::size_t bit = header.streamOffset * 8; bit < file.size() * 8; ++bit) {
        Bytes flipped = file;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        // Recomputes the CRC over the damaged stream; without this the CRC check would refuse the
        // flips and the token decoder would not be reached.
        fixUpHeader(flipped, header.streamOffset, header.streamBytes);
        try {
            // A flipped literal bit can still decode, to other bytes, so only the size is
            // compared. A refusal is equally good, but an unrelated exception fails the test.
            EXPECT_EQ(decompressFile(flipped).size(), original.size()) << "bit " << bit;
        } catch (const Error&) {}
    }
}

TEST(DietBadArchive, EraAOutputIsCapped) {
    // A tiny stream of runs can say far more than any original may be.
    std::vector<Token> tokens{literalToken(0)};
    // The count starts at 1 for the literal and ends once it passes the cap: with 272-byte matches
    // that takes 15421 of them and makes 4194513 bytes. Distance 1 repeats the single zero.
    for (std::size_t made = 1; made <= maxOriginalBytes; made += maxMatchLength) {
        tokens.push_back(matchToken(maxMatchLength, 1));
    }
    const Bytes file = buildFile(Era::A, encodeTokens(tokens), 0);
    EXPECT_NE(refusal(file).find("would pass the largest original, 4194303"), std::string::npos) << refusal(file);
}

TEST(DietBadArchive, ToleratedOddities) {
    struct Case {
        const char* name;
        Bytes file;
        std::string_view original;
    };
    Bytes trailing = hexBytes(helloFileC);
    trailing.insert(trailing.end(), {1, 2, 3});
    const Case cases[] = {
        {"bytes after the declared stream", trailing, helloText},
        {"flags 10h, 20h, 40h", withByte(hexBytes(helloFileC), 9, 0x70), helloText},
        // A match longer than its distance: never written, but it says a run.
        {"overlapping match", eraCFile("1 [41] 0 1 [FF] 1 1 0 0 1 0 0 [FF] 0 0", 6), "AAAAAA"},
        // An EXE unpacker's segment refresh: no output.
        {"segment refresh", eraCFile("1 [41] 0 0 [FF] 0 1 1 [42] 0 0 [FF] 0 0", 2), "AB"},
    };
    for (const Case& c : cases) {
        // Stops the test with the refusal's own message; going on would let decompressFile throw
        // out of the test body.
        ASSERT_EQ(refusal(c.file), "") << c.name;
        EXPECT_EQ(decompressFile(c.file), textBytes(c.original)) << c.name;
    }
}

}  // namespace
}  // namespace diet::testing
