/*
 * Packs the input once, then has that file read by the codec's decoder and by the strict reference
 * reader, and finally rewraps the same stream as era A and decodes it again. Each step returns a
 * message at the first mismatch, so the later ones can rely on a file that already decoded well.
 */
#include "fuzz/encode_check.h"

#include "diet/reference_decoder.h"
#include "diet/sample_data.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/header.h"

namespace diet::testing {

std::optional<std::string> checkEncodeOneInput(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> file;
    // Only the packing may refuse. The decoding below stands outside the try, so an Error thrown
    // there leaves this function instead of passing as a refusal.
    try {
        file = compressToFile(input);
    } catch (const Error&) {
        // Only what is too big, or packs to too big a stream, may be refused.
        return std::nullopt;
    }
    const std::vector<std::uint8_t> original(input.begin(), input.end());
    if (decompressFile(file) != original) {
        return "the codec's decoder does not give back the input";
    }
    const ReferenceResult strict = referenceDecodeFile(file, ReferenceRules{});
    if (strict.fault) {
        return "the strict reader refuses the encoder's file: " + *strict.fault;
    }
    if (strict.output != original) {
        return "the strict reader decodes other bytes than the input";
    }
    // Era A keeps no lengths: the same stream must end on its stop code alone.
    const Header header = readHeader(file);
    // Everything from the stream's offset to the end of the file is reused unchanged; only the
    // header around it is new.
    const std::vector<std::uint8_t> eraA =
        buildFile(Era::A, std::span(file).subspan(header.streamOffset), original.size());
    if (decompressFile(eraA) != original) {
        return "the era-A file does not give back the input";
    }
    return std::nullopt;
}

// The bytes here are raw input still to be packed, unlike those of seedFiles, which are finished
// files.
std::vector<SeedFile> encodeSeedFiles() {
    const std::string_view text = "the sprite of a dragon is drawn with outline and shade; the tile of a dragon";
    return {
        {"empty", {}},
        {"text", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"sprites", spriteLikeData(20000, 1)},
        {"two-symbols", twoSymbolBytes(12000, 2)},
        {"sparse", sparseBytes(12000, 3)},
        {"zeros", std::vector<std::uint8_t>(9000, 0)},
        {"noise", randomBytes(3000, 4)},
    };
}

}  // namespace diet::testing
