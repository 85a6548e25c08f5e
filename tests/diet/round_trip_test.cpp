// Whatever the encoder writes must come back unchanged, and must be a file
// that a stricter reader (no overlapping matches, closing word present) takes.

#include <gtest/gtest.h>

#include <algorithm>

#include "diet/reference_decoder.h"
#include "diet/sample_data.h"
#include "diet/sha256.h"
#include "diet/test_bytes.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/format.h"
#include "dos/diet/header.h"

namespace diet::testing {
namespace {

// The parts are appended in list order, so a test can work out where a part starts by adding the
// sizes before it.
Bytes concatenate(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The period divides the index, so it must not be zero. With period 3 the bytes run 41h, 42h, 43h,
// 41h and so on, which puts the nearest equal stretch three bytes back.
Bytes periodic(std::size_t count, std::size_t period) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>('A' + i % period);
    return bytes;
}

// The value after FFh is 00h again, so from the second round on a byte equals the one 256 places
// before it. 40 rounds give 10,240 bytes.
Bytes everyByteValueRising(std::size_t rounds) {
    Bytes bytes;
    for (std::size_t r = 0; r < rounds; ++r)
        for (unsigned v = 0; v < 256; ++v) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

// Checks one input all the way and returns what the strict reader saw.
ReferenceResult expectRoundTrip(const Bytes& original) {
    // The checks here are EXPECT rather than ASSERT because gtest's ASSERT macros return without a
    // value, which a function that returns a result cannot do.
    const Bytes file = compressToFile(original);
    const Header header = readHeader(file);
    EXPECT_EQ(header.era, Era::C);
    EXPECT_EQ(header.flags, 0);
    EXPECT_EQ(header.originalBytes, original.size());
    // Header and stream must fill the file exactly, so stray bytes after the stream fail here even
    // if the decoder would pass over them.
    EXPECT_EQ(header.streamOffset + header.streamBytes, file.size());
    EXPECT_TRUE(decompressFile(file) == original);

    ReferenceResult strict = referenceDecodeFile(file, ReferenceRules{});
    // gtest evaluates the streamed text when the check has failed, which is just when a fault is
    // set, so the optional is not dereferenced while empty.
    EXPECT_FALSE(strict.fault.has_value()) << *strict.fault;
    EXPECT_TRUE(strict.output == original);
    for (const ReferenceMatch& match : strict.matches) {
        EXPECT_LE(match.length, match.distance);
        if (match.length == 2) {
            EXPECT_LE(match.distance, maxShortMatchDistance);
        }
    }
    return strict;
}

TEST(DietRoundTrip, AwkwardAndTypicalInputs) {
    struct Case {
        const char* name;
        Bytes original;
    };
    // Three equal bytes leave no room for a match without overlap: at the second byte a length of
    // 2 would need a distance of 1, and at the third a single byte is left.
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"two equal bytes", {7, 7}},
        {"three equal bytes", {7, 7, 7}},
        {"period 2", periodic(1000, 2)},
        {"period 3", periodic(5000, 3)},
        {"every byte value, rising", everyByteValueRising(40)},
        {"incompressible", randomBytes(20000, 1)},
        {"300,000 zero bytes", Bytes(300000, 0)},
        {"sprite-like data", spriteLikeData(spriteDataBytes, 5)},
        {"mixed data", mixedData(std::size_t{1} << 20, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRoundTrip(c.original);
    }
}

TEST(DietRoundTrip, LargestOriginalTheHeaderCanHold) {
    const Bytes original = mixedData(maxOriginalBytes, 11);
    const Bytes file = compressToFile(original);
    // 4194303 is 3FFFFFh. Its upper six bits, 3Fh, stand shifted left by two as FCh in byte 14,
    // and its lower sixteen bits fill bytes 15 and 16.
    EXPECT_EQ(hexText(Bytes(file.begin() + 14, file.begin() + 17)), "fc ff ff");
    EXPECT_TRUE(decompressFile(file) == original);
}

TEST(DietRoundTrip, InputsOverTheLimitsAreRefused) {
    // A try block instead of EXPECT_THROW lets the test look into the message for the limit. FAIL
    // returns from the test, so it is reached when nothing was thrown.
    try {
        compressToFile(Bytes(maxOriginalBytes + 1, 0));
        FAIL() << "an input past 22 bits of length was taken";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("4194303"), std::string::npos) << error.what();
    }
    try {
        // Noise needs 9 bits a byte: a million bytes overflow the 20-bit stream length.
        compressToFile(randomBytes(1000000, 2));
        FAIL() << "a stream past 20 bits of length was written";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("1048575"), std::string::npos) << error.what();
    }
}

TEST(DietRoundTrip, FindsMatchesAcrossTheWholeWindow) {
    const Bytes block = randomBytes(272, 7);
    // The second copy starts at 272 + (windowBytes - 272) = windowBytes, so the first copy lies
    // exactly one window back. The filler has its own seed, so it does not repeat the block.
    const Bytes original = concatenate({block, randomBytes(windowBytes - 272, 8), block});
    const ReferenceResult strict = expectRoundTrip(original);
    // The copy ends the input, so its match is the last in stream order. Chance matches inside the
    // noise may come before it.
    ASSERT_FALSE(strict.matches.empty());
    EXPECT_EQ(strict.matches.back().length, 272u);
    EXPECT_EQ(strict.matches.back().distance, windowBytes);
}

TEST(DietRoundTrip, PrefersTheLongestMatchOverTheNearest) {
    const Bytes wanted = randomBytes(200, 9);
    // The last copy starts at 200 + 4800 + 50 + 50 = 5100. The nearer candidate, 100 bytes back,
    // agrees for its 50 copied bytes and then runs into noise, while the full 200 bytes lie 5100
    // back.
    const Bytes original = concatenate(
        {wanted, randomBytes(4800, 10), Bytes(wanted.begin(), wanted.begin() + 50), randomBytes(50, 11), wanted});
    const ReferenceResult strict = expectRoundTrip(original);
    ASSERT_FALSE(strict.matches.empty());
    EXPECT_EQ(strict.matches.back().length, 200u);
    EXPECT_EQ(strict.matches.back().distance, 5100u);
}

TEST(DietRoundTrip, EveryEraCarriesTheSameStream) {
    // Header sizes of eras A, B and C: what lies before the shared stream.
    constexpr std::size_t headerBytes[] = {8, 13, 17};
    const Bytes inputs[] = {{}, textBytes("Hello, Hello, Hello!\n"), spriteLikeData(70000, 6)};
    for (const Bytes& original : inputs) {
        SCOPED_TRACE(original.size());
        const Bytes eraC = compressToFile(original);
        EXPECT_TRUE(compressToFile(original, Era::C) == eraC);
        // What follows era C's 17 header bytes serves as the yardstick for the other eras.
        const Bytes stream(eraC.begin() + headerBytes[2], eraC.end());
        for (const Era era : {Era::A, Era::B, Era::C}) {
            SCOPED_TRACE(static_cast<int>(era));
            const Bytes file = compressToFile(original, era);
            EXPECT_EQ(fileEra(file), era);
            // The era's number is the index into headerBytes, so the enum's order and that array's
            // order must stay in step.
            const std::size_t header = headerBytes[static_cast<std::size_t>(era)];
            // This must be an ASSERT: the comparison below walks stream.size() bytes from the
            // header on and would run off a shorter file.
            ASSERT_EQ(file.size(), header + stream.size());
            EXPECT_TRUE(std::equal(stream.begin(), stream.end(), file.begin() + static_cast<std::ptrdiff_t>(header)));
            EXPECT_TRUE(decompressFile(file) == original);
            const ReferenceResult strict = referenceDecodeFile(file, ReferenceRules{});
            EXPECT_FALSE(strict.fault.has_value()) << *strict.fault;
            EXPECT_TRUE(strict.output == original);
        }
    }
    EXPECT_EQ(fileEra(textBytes("plain text")), std::nullopt);
}

TEST(DietRoundTrip, SameInputSameFile) {
    const Bytes original = spriteLikeData(30000, 4);
    EXPECT_TRUE(compressToFile(original) == compressToFile(original));
}

// The format leaves the choice of matches free, so a faster search could pack
// the same input into other bytes; a game folder's archive must not change
// under a modder who imports nothing new. These are the files the encoder has
// always written.
TEST(DietRoundTrip, EachInputPacksToTheFileItAlwaysHas) {
    const struct {
        const char* name;
        Bytes original;
        const char* fileSha256;
    } cases[] = {
        {"sprite-like", spriteLikeData(spriteDataBytes, 1),
         "7b05f5c8f8d6e6f6b95d4b128139472c9d63f1ab2cd8a7edc46f1ecbf3bca38c"},
        {"mixed", mixedData(600000, 2), "15a06d4c8dece09bbdfc0b1b7433d14a7b51e3f286f7a015c0dc60bada8dfe6c"},
        {"two symbols", twoSymbolBytes(200000, 3), "2c2c7cdb49cc7b62fdcefe33450c3b89ee218f5094dc15cc5fb68ca98633a74d"},
        {"sparse bytes in zeros", sparseBytes(200000, 4),
         "d797ea489c90825bbbb6ba04a805b1ea71663330a13d323e85a6d7a7c5690d77"},
        {"zeros", Bytes(300000, 0), "066cc7fd0afcec533f0ff2f2b98dac85156300847202b3f6b940471081e86fd9"},
        {"noise", randomBytes(30000, 5), "afa25a4d653e144aecbc011f2b31b8527594d48535d3d2489de6d9ee1caa58d6"},
    };
    // The digests cover the generators as well as the encoder: a changed seed, size or order of
    // random draws in the sample data alters them even when the encoder is untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sha256Hex(compressToFile(c.original)), c.fileSha256);
    }
}

}  // namespace
}  // namespace diet::testing
