// Writes the fuzzing seed corpus: a few valid files of every era, made by the
// codec itself. Usage: diet_make_seeds DIR

#include <cstdio>
#include <string>

#include "fuzz/decode_check.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: diet_make_seeds DIR\n", stderr);
        return 2;
    }
    for (const diet::testing::SeedFile& seed : diet::testing::seedFiles()) {
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) != seed.bytes.size() ||
            std::fclose(file) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
