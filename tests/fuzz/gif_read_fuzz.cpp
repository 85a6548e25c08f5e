// libFuzzer entry: arbitrary bytes into the GIF reader around giflib. It
// either refuses the file with a FormatError or gives frames whose every
// field agrees; a screen, frame or frame count that lies must not make it
// take the memory it claims (the run's RSS and malloc limits catch that).

#include "formats/gif.h"
#include "picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        for (const Picture& frame : readGifFrames({data, size})) {
            checkPicture(frame);
        }
    } catch (const FormatError&) {}
    return 0;
}
