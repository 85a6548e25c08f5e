// libFuzzer entry: arbitrary bytes into the BMP reader. It either refuses the
// file with a PictureError or gives a picture whose every field agrees.

#include <cstdio>
#include <cstdlib>

#include "toolkit/read_picture.h"

namespace {

const char* brokenPromise(const Picture& picture) {
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
    if (picture.width <= 0 || picture.height <= 0) {
        return "an empty picture was accepted";
    }
    if (picture.pixels.size() != count) {
        return "the pixel count differs from width x height";
    }
    if (!picture.indices.empty() && picture.indices.size() != count) {
        return "the index count differs from width x height";
    }
    for (std::size_t i = 0; i < picture.indices.size(); ++i) {
        if (picture.indices[i] >= picture.fileColours.size() ||
            !(picture.pixels[i] == picture.fileColours[picture.indices[i]])) {
            return "a pixel's index and colour disagree";
        }
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        if (const char* problem = brokenPromise(readBmp({data, size}))) {
            std::fprintf(stderr, "broken promise: %s\n", problem);
            std::abort();
        }
    } catch (const PictureError&) {
    }
    return 0;
}
