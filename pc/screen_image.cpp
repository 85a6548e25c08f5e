/*
 * Renders the card's planes as an RGB picture and scales such a picture to another size. Rendering
 * resolves the 16 display colours once and then turns each plane byte into eight pixels. Scaling
 * works out the source column and row of every target position beforehand, so the pixel loop only
 * copies.
 */
#include "pc/screen_image.h"

#include <array>
#include <cstring>
#include <string>

#include "pc/ega.h"

ScreenImage renderScreenImage() {
    std::array<std::uint32_t, displayColourCount> colours{};
    for (int c = 0; c < displayColourCount; ++c) {
        colours[c] = displayColourRgb(c);
    }
    ScreenImage image{screenWidthPx, screenHeightPx, std::vector<std::uint32_t>(screenWidthPx * screenHeightPx)};
    std::uint32_t* out = image.pixels.data();
    // One running pointer is enough because a row is exactly 40 bytes of 8 pixels, with no
    // padding: 8000 bytes fill all 64000 pixels.
    for (int offset = 0; offset < bytesPerPlane; ++offset) {
        const unsigned p0 = ega.planes[0][offset], p1 = ega.planes[1][offset];
        const unsigned p2 = ega.planes[2][offset], p3 = ega.planes[3][offset];
        for (int bit = 7; bit >= 0; --bit) {
            const unsigned index =
                ((p0 >> bit) & 1) | ((p1 >> bit) & 1) << 1 | ((p2 >> bit) & 1) << 2 | ((p3 >> bit) & 1) << 3;
            *out++ = colours[index];
        }
    }
    return image;
}

namespace {

// The source index of each target index: floor((t + 1/2) * source / target),
// in integers as (2t + 1) * source / (2 * target).
std::vector<int> sourceIndices(int sourceCount, int targetCount) {
    std::vector<int> indices(targetCount > 0 ? targetCount : 0);
    for (int t = 0; t < targetCount; ++t) {
        // Doubling 320 to 640 gives 0 for t = 0 and 1, then 1600 / 1280 = 1 for t = 2. The result
        // stays below sourceCount, and the 64-bit product avoids overflow.
        indices[t] = static_cast<int>((2LL * t + 1) * sourceCount / (2LL * targetCount));
    }
    return indices;
}

}  // namespace

void scaleScreenImageInto(const ScreenImage& source, int widthPx, int heightPx, std::uint32_t* target, int pitchPx) {
    if (widthPx <= 0 || heightPx <= 0 || source.widthPx <= 0 || source.heightPx <= 0) {
        return;
    }
    const std::vector<int> columns = sourceIndices(source.widthPx, widthPx);
    const std::vector<int> rows = sourceIndices(source.heightPx, heightPx);
    for (int y = 0; y < heightPx; ++y) {
        std::uint32_t* line = target + static_cast<std::ptrdiff_t>(y) * pitchPx;
        // Source rows never decrease, so equal ones are neighbours and the line just written can
        // be copied. The pitch must be at least the width, or the lines would overlap.
        if (y > 0 && rows[y] == rows[y - 1]) {
            std::memcpy(line, line - pitchPx, sizeof(std::uint32_t) * widthPx);
            continue;
        }
        const std::uint32_t* from = source.pixels.data() + static_cast<std::ptrdiff_t>(rows[y]) * source.widthPx;
        for (int x = 0; x < widthPx; ++x) {
            line[x] = from[columns[x]];
        }
    }
}
