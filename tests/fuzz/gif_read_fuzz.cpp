// libFuzzer entry: arbitrary bytes into the GIF reader around giflib. It
// either refuses the file with a FormatError or gives a picture whose every
// field agrees; a screen or frame whose size lies must not make it take the
// memory it claims (the run's RSS and malloc limits catch that).

#include "formats/gif.h"
#include "picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        checkPicture(readGif({data, size}));
    } catch (const FormatError&) {}
    return 0;
}
