/*
 * Runs one input through both the codec and an independent reference decoder and returns a
 * description of the first disagreement, or nullopt when there is none. Each input is checked as
 * it came and, if its header can be read, once more with its stored CRC rewritten to match the
 * stream. Accepted output is also held to the declared length and, when small enough, compressed
 * and decoded again. The seed builder supplies valid starting files for the same checks.
 */
#include "fuzz/decode_check.h"

#include "diet/reference_decoder.h"
#include "diet/sample_data.h"
#include "dos/diet/crc16.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/format.h"
#include "dos/diet/header.h"
#include "dos/diet/token_writer.h"

namespace diet::testing {
namespace {

// Round trips are skipped for big outputs so that a fuzzing run stays fast.
constexpr std::size_t maxRoundTripBytes = std::size_t{64} << 10;

struct Outcome {
    bool accepted = false;
    std::vector<std::uint8_t> output;
};

// Only diet::Error counts as a refusal; any other exception passes through to the caller, so it is
// not mistaken for one. The flag is set after decompressFile returns, so a throw leaves it false
// and the output empty.
Outcome decodeWithCodec(std::span<const std::uint8_t> file) {
    Outcome outcome;
    try {
        outcome.output = decompressFile(file);
        outcome.accepted = true;
    } catch (const Error&) {}
    return outcome;
}

std::optional<std::string> checkFile(std::span<const std::uint8_t> file) {
    const Outcome codec = decodeWithCodec(file);
    // These tolerances must match the codec's own, or the verdicts compared next would differ on
    // files that are merely unusual.
    const ReferenceResult reference =
        referenceDecodeFile(file, ReferenceRules{.allowOverlap = true, .requireClosingWord = false});
    if (codec.accepted != !reference.fault.has_value()) {
        return codec.accepted ? "the codec accepted what the reference refused: " + *reference.fault
                              : std::string("the codec refused what the reference accepted");
    }
    if (!codec.accepted) {
        return std::nullopt;
    }
    if (codec.output != reference.output) {
        return "the codec and the reference decoded different bytes";
    }
    const Header header = readHeader(file);
    // A header without a declared length falls back to the general maximum here, and the exact
    // comparison below is skipped.
    if (codec.output.size() > header.originalBytes.value_or(maxOriginalBytes)) {
        return "output longer than the declared length";
    }
    if (header.originalBytes && codec.output.size() != *header.originalBytes) {
        return "output shorter than the declared length";
    }
    if (codec.output.size() <= maxRoundTripBytes) {
        const std::vector<std::uint8_t> again = compressToFile(codec.output);
        if (decompressFile(again) != codec.output) {
            return "re-encoding the output does not round-trip";
        }
        // Default rules this time: the encoder's own files get none of the leniency granted to the
        // input above.
        if (referenceDecodeFile(again, ReferenceRules{}).fault) {
            return "the encoder wrote a file a strict reader refuses";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> checkDecodeOneInput(std::span<const std::uint8_t> input) {
    if (auto problem = checkFile(input)) {
        return problem;
    }
    // Most damage stops at the CRC; with the CRC made right it reaches the stream decoder.
    Header header;
    try {
        header = readHeader(input);
    } catch (const Error&) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> fixed(input.begin(), input.end());
    const std::uint16_t crc = crc16Arc(std::span(fixed).subspan(header.streamOffset, header.streamBytes));
    // Era A keeps the CRC at byte 6, the others five bytes before the stream: a stream starting at
    // 17 puts it at 12 and 13, low byte first.
    const std::size_t crcOffset = header.era == Era::A ? 6 : header.streamOffset - 5;
    fixed[crcOffset] = static_cast<std::uint8_t>(crc & 0xFF);
    fixed[crcOffset + 1] = static_cast<std::uint8_t>(crc >> 8);
    return checkFile(fixed);
}

std::vector<SeedFile> seedFiles() {
    const auto text = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    const std::vector<std::uint8_t> hello = text("Hello, Hello, Hello!\n");
    const std::vector<std::uint8_t> helloFile = compressToFile(hello);
    // Drops the 17 header bytes so that the same stream can be wrapped again under other eras.
    const auto helloStream = std::span(helloFile).subspan(17);
    const std::vector<std::uint8_t> zerosFile = compressToFile(std::vector<std::uint8_t>(20000, 0));
    return {
        {"empty-era-c", compressToFile({})},
        {"hello-era-a", buildFile(Era::A, helloStream, hello.size())},
        {"hello-era-b", buildFile(Era::B, helloStream, hello.size())},
        {"hello-era-c", helloFile},
        {"sprites-era-c", compressToFile(spriteLikeData(4000, 1))},
        {"text-era-c", compressToFile(text("the sprite of a dragon is drawn with outline and shade; "
                                           "the tile of a dragon is drawn with a palette colour"))},
        {"zeros-era-b", buildFile(Era::B, std::span(zerosFile).subspan(17), 20000)},
        {"every-code-path-era-c", buildFile(Era::C, encodeTokens(everyCodePathTokens()), 8860)},
        // A stream over 64 KiB, so that the high nibble of its length counts.
        {"noise-past-64k-era-c", compressToFile(randomBytes(70000, 5))},
    };
}

}  // namespace diet::testing
