// libFuzzer entry: arbitrary bytes through the DIET encoder and back (see
// encode_check.h for what must hold). Built by scripts/fuzz-diet.

#include <cstdio>
#include <cstdlib>

#include "fuzz/encode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto problem = diet::testing::checkEncodeOneInput({data, size})) {
        std::fprintf(stderr, "broken promise: %s\n", problem->c_str());
        std::abort();
    }
    return 0;
}
