// libFuzzer entry: arbitrary bytes into the PNG reader around libpng. It
// either refuses the file with a FormatError or gives a picture whose every
// field agrees; a chunk whose length lies must not make it take the memory
// it claims (the run's RSS and malloc limits catch that).

#include "fuzz/picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        checkPicture(readPng({data, size}));
    } catch (const FormatError&) {}
    return 0;
}
