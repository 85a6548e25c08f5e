/*
 * Tests a decoded picture against its own fields, from its size to each pixel, and stops the
 * process at the first contradiction so that the fuzzer keeps the input.
 */
#include "fuzz/picture_check.h"

#include <cstdio>
#include <cstdlib>

const char* brokenPicturePromise(const Picture& picture) {
    // A negative side wraps to a huge count, but the next test returns before it is used.
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
    if (picture.width <= 0 || picture.height <= 0) {
        return "an empty picture was accepted";
    }
    if (count > maxPicturePixels) {
        return "a picture past the size limit was accepted";
    }
    if (picture.pixels.size() != count) {
        return "the pixel count differs from width x height";
    }
    // No indices at all is allowed.
    if (!picture.indices.empty() && picture.indices.size() != count) {
        return "the index count differs from width x height";
    }
    for (std::size_t i = 0; i < picture.indices.size(); ++i) {
        // The range test comes first, so the colour lookup never reads past fileColours.
        if (picture.indices[i] >= picture.fileColours.size() ||
            !(picture.pixels[i] == picture.fileColours[picture.indices[i]])) {
            return "a pixel's index and colour disagree";
        }
    }
    return nullptr;
}

void checkPicture(const Picture& picture) {
    if (const char* problem = brokenPicturePromise(picture)) {
        std::fprintf(stderr, "broken promise: %s\n", problem);
        std::abort();
    }
}
