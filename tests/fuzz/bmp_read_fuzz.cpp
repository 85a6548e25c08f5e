// libFuzzer entry: arbitrary bytes into the BMP reader. It either refuses the
// file with a FormatError or gives a picture whose every field agrees.

#include "fuzz/picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        checkPicture(readBmp({data, size}));
    } catch (const FormatError&) {}
    return 0;
}
