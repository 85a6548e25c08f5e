// libFuzzer entry: arbitrary bytes into the DIET decoder (see decode_check.h
// for what must hold). Built by scripts/fuzz-diet with clang's sanitizers.

#include <cstdio>
#include <cstdlib>

#include "fuzz/decode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto problem = diet::testing::checkDecodeOneInput({data, size})) {
        std::fprintf(stderr, "broken promise: %s\n", problem->c_str());
        std::abort();
    }
    return 0;
}
