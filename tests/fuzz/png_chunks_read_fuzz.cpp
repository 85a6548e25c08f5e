// libFuzzer entry: arbitrary bytes into the web page's PNG reader (the chunk
// code on stb's inflater). It either refuses the file with a FormatError or
// gives a picture whose every field agrees; no length in the file may make
// it take more memory than the picture it names.

#include "formats/png_chunk_codec.h"
#include "picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        checkPicture(readPngByChunks({data, size}));
    } catch (const FormatError&) {}
    return 0;
}
