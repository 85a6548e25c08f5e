// Writes the fuzzing seed corpora: a few valid files of every era, made by the
// codec itself, for the decoder; plain inputs for the encoder.
// Usage: diet_make_seeds DECODER_DIR ENCODER_DIR

#include <cstdio>
#include <string>

#include "fuzz/decode_check.h"
#include "fuzz/encode_check.h"
#include "fuzz/seed_file.h"

namespace {

bool writeSeeds(const std::string& folder, const std::vector<diet::testing::SeedFile>& seeds) {
    for (const diet::testing::SeedFile& seed : seeds) {
        if (!writeSeed(folder + "/" + seed.name, seed.bytes)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: diet_make_seeds DECODER_DIR ENCODER_DIR\n", stderr);
        return 2;
    }
    const bool written =
        writeSeeds(argv[1], diet::testing::seedFiles()) && writeSeeds(argv[2], diet::testing::encodeSeedFiles());
    return written ? 0 : 1;
}
