// The worked examples of the DIET format note, byte for byte, both ways.

#include <gtest/gtest.h>

#include "diet/reference_decoder.h"
#include "diet/sample_data.h"
#include "diet/sha256.h"
#include "diet/test_bytes.h"
#include "dos/diet/crc16.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/header.h"
#include "dos/diet/token_writer.h"

namespace diet::testing {
namespace {

std::vector<Token> literalTokens(std::string_view text) {
    std::vector<Token> tokens;
    for (const char c : text) tokens.push_back(literalToken(static_cast<std::uint8_t>(c)));
    return tokens;
}

std::vector<Token> helloTokens() {
    std::vector<Token> tokens = literalTokens("Hello, ");
    tokens.push_back(matchToken(7, 7));
    tokens.push_back(matchToken(5, 7));
    tokens.push_back(literalToken('!'));
    tokens.push_back(literalToken('\n'));
    return tokens;
}

// The control word 7F 87 is read lowest bit first: seven 1 bits for the literals of "Hello, ",
// then 0 1 for a match whose distance byte is F9. The word runs out one bit before the end of that
// match's length code, so the next word, 9C 03, follows F9 directly.
constexpr std::string_view helloStream = "7f 87 48 65 6c 6c 6f 2c 20 f9 9c 03 f9 21 0a ff";

struct FileExample {
    const char* name;
    std::string_view original;
    std::vector<Token> tokens;
    Era era;
    std::string file;  // hex
};

// Order and names matter: one test takes entry 3 by index and another skips names that start with
// 9.2. In 9.2 twelve literal flags and the four bits of the stop code fill one word exactly, which
// is why a closing 00 00 follows.
std::vector<FileExample> fileExamples() {
    return {
        {"9.1 hello, era C", "Hello, Hello, Hello!\n", helloTokens(), Era::C,
         "b4 4c cd 21 9d 89 64 6c 7a 00 10 00 d8 ec 00 15 00" + std::string(helloStream)},
        {"9.1 hello, era B", "Hello, Hello, Hello!\n", helloTokens(), Era::B,
         "9d 89 64 6c 7a 00 10 00 d8 ec 00 15 00" + std::string(helloStream)},
        {"9.1 hello, era A", "Hello, Hello, Hello!\n", helloTokens(), Era::A,
         "b4 4c cd 21 9d 89 d8 ec" + std::string(helloStream)},
        {"9.2 stop code ends a word", "ABCDE0000000", literalTokens("ABCDE0000000"), Era::C,
         "b4 4c cd 21 9d 89 64 6c 7a 00 11 00 a5 95 00 0c 00"
         "ff 0f 41 42 43 44 45 30 30 30 30 30 30 30 ff 00 00"},
        {"9.3 empty", "", {}, Era::C, "b4 4c cd 21 9d 89 64 6c 7a 00 03 00 40 40 00 00 00 00 00 ff"},
    };
}

TEST(DietExamples, CrcCheckValue) { EXPECT_EQ(crc16Arc(textBytes("123456789")), 0xBB3D); }

TEST(DietExamples, FilesDecodeAndTokensEncodeByteForByte) {
    for (const FileExample& example : fileExamples()) {
        SCOPED_TRACE(example.name);
        const Bytes file = hexBytes(example.file);
        const Bytes original = textBytes(example.original);
        EXPECT_EQ(fileEra(file), example.era);
        EXPECT_EQ(decompressFile(file), original);
        const Bytes built = buildFile(example.era, encodeTokens(example.tokens), original.size());
        EXPECT_EQ(hexText(built), hexText(file));
    }
}

TEST(DietExamples, EncoderFindsTheExamplesOwnParse) {
    // Where the best parse is plain, the encoder must arrive at the note's bytes.
    for (const FileExample& example : fileExamples()) {
        // The encoder's output is compared with era C files only. 9.2 spells its seven zeros as
        // literals, where a search can do better: a 2-byte match at a short distance costs 11
        // bits, two literals 18.
        if (example.era != Era::C || std::string_view(example.name).starts_with("9.2")) continue;
        SCOPED_TRACE(example.name);
        EXPECT_EQ(hexText(compressToFile(textBytes(example.original))), hexText(hexBytes(example.file)));
    }
}

TEST(DietExamples, StopCodeOnWordBoundaryNeedsNoClosingWordToDecode) {
    // Without the closing 00 00 (length and CRC fixed up) strict readers refuse
    // the file; this one accepts it, as the stop code has been read in full.
    Bytes file = hexBytes(fileExamples()[3].file);
    file.resize(file.size() - 2);
    // The 17 stream bytes less the closing word leave 15; the new CRC keeps the cut from being
    // refused as a mismatch.
    fixUpHeader(file, 17, 15);
    EXPECT_EQ(decompressFile(file), textBytes("ABCDE0000000"));
    // Under these default rules the reference decoder reaches the stop code too, but then demands
    // the word that is loaded after it.
    EXPECT_TRUE(referenceDecodeFile(file, {}).fault.has_value());
}

TEST(DietExamples, LengthsAboveSixteenBits) {
    // The note's encoder capped matches at 256 bytes; its parse gives its header.
    const std::size_t zeroCount = 300000;
    std::vector<Token> tokens{literalToken(0), literalToken(0)};
    for (std::size_t done = 2; done < zeroCount;) {
        // Length equals distance, so no match overlaps itself: 2, 4, 8 and so on up to 256, then
        // 256 each time and 224 for the rest.
        const std::size_t length = std::min({done, std::size_t{256}, zeroCount - done});
        tokens.push_back(matchToken(length, length));
        done += length;
    }
    const Bytes file = buildFile(Era::C, encodeTokens(tokens), zeroCount);
    // The last three bytes hold 300000 = 493E0h: the high part 4 sits above two spare bits as 10h,
    // then E0 93 follows low byte first. F5 0E is 0EF5h = 3829 stream bytes, the bound set for the
    // encoder below.
    EXPECT_EQ(hexText(Bytes(file.begin(), file.begin() + 17)), "b4 4c cd 21 9d 89 64 6c 7a 00 f5 0e 41 98 10 e0 93");
    EXPECT_EQ(decompressFile(file), Bytes(zeroCount, 0));

    // The encoder's own parse differs but keeps the length fields and does no worse.
    const Bytes packed = compressToFile(Bytes(zeroCount, 0));
    EXPECT_EQ(hexText(Bytes(packed.begin() + 14, packed.begin() + 17)), "10 e0 93");
    EXPECT_LE(packed.size() - 17, std::size_t{3829});
    EXPECT_EQ(decompressFile(packed), Bytes(zeroCount, 0));
}

TEST(DietExamples, EveryCodePathVectorByItsHashes) {
    const std::vector<Token> tokens = everyCodePathTokens();
    const Bytes file = buildFile(Era::C, encodeTokens(tokens), 8860);
    // Size and header are compared before the hashes, which can only say that something differs,
    // not where.
    EXPECT_EQ(file.size(), 9304u);
    EXPECT_EQ(hexText(Bytes(file.begin(), file.begin() + 17)), "b4 4c cd 21 9d 89 64 6c 7a 00 47 24 c5 03 00 9c 22");
    EXPECT_EQ(sha256Hex(file), "3d1872c5f2608c85fffbea663ad1366270645107bd0a454c8b10f85800396ad2");

    const Bytes output = decompressFile(file);
    EXPECT_EQ(output.size(), 8860u);
    EXPECT_EQ(sha256Hex(output), "2ab6044e0955441dc558091140048f830a3da2cca43f8bcb8e7b110ed4af6b61");
}

// Checks the hash helper itself, which the vector test above relies on.
TEST(DietExamples, Sha256KnownAnswer) {
    EXPECT_EQ(sha256Hex(textBytes("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(DietExamples, SingleTokenCodes) {
    struct Case {
        const char* name;
        Token token;
        std::string_view layout;
    };
    // Several distances sit at the edges of code ranges: 256 is the last with the short 2-byte
    // form and 257 the first with the long one, as 2304 - (7 * 256 + 255). The tokens are encoded
    // but not decoded, so they may point back further than there is output.
    const Case cases[] = {
        {"literal 41h", literalToken(0x41), "1 [41]"},
        {"L2 D2", matchToken(2, 2), "0 0 [FE] 0"},
        {"L2 D256", matchToken(2, 256), "0 0 [00] 0"},
        {"L2 D257", matchToken(2, 257), "0 0 [FF] 1 1 1 1"},
        {"L2 D2304", matchToken(2, 2304), "0 0 [00] 1 0 0 0"},
        {"L3 D3", matchToken(3, 3), "0 1 [FD] 1 1 1"},
        {"L17 D513", matchToken(17, 513), "0 1 [FF] 1 0 1 0 0 0 0 0 1 [00]"},
        {"L272 D8192", matchToken(272, 8192), "0 1 [00] 0 0 0 0 0 0 0 0 0 0 0 0 0 1 [FF]"},
    };
    constexpr std::string_view stopCode = " 0 0 [FF] 0 0";
    for (const Case& c : cases) {
        const Bytes expected = streamFromLayout(std::string(c.layout) + std::string(stopCode));
        const Token tokens[] = {c.token};
        EXPECT_EQ(hexText(encodeTokens(tokens)), hexText(expected)) << c.name;
    }
    EXPECT_EQ(hexText(encodeTokens({})), hexText(streamFromLayout(stopCode)));
}

}  // namespace
}  // namespace diet::testing
