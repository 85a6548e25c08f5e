/*
 * Unpacks the screen's pixels into colours and passes them, encoded as PPM, to the file replacer,
 * whose success it returns.
 */
#include "host/screen_dump.h"

#include <vector>

#include "dos/posix/replace_file.h"
#include "formats/game/colour.h"
#include "formats/game/ppm_write.h"

bool writeScreenImagePpm(const ScreenImage& image, const std::string& path) {
    std::vector<Colour> pixels;
    pixels.reserve(image.pixels.size());
    // Each cast keeps only the low byte: 0x00FF8040 gives 255, 128, 64.
    for (const std::uint32_t pixel : image.pixels) {
        pixels.push_back(Colour{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                static_cast<std::uint8_t>(pixel)});
    }
    return writeFileReplacing(path, ppmBytes(image.widthPx, image.heightPx, pixels), newFilePermissions()).succeeded();
}
