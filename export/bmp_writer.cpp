/*
 * Builds a sprite's dump file name and its 4-bit BMP bytes, and writes the sprite on screen to
 * disk. writeSpriteBmp collects one colour index a byte from the screen, has bmpFileBytes pack
 * them behind a filled-in header, and passes the result on to be written before it reports. The
 * caller supplies the name, and must have drawn the sprite first, since the screen is the only
 * source of pixels.
 */
#include "export/bmp_writer.h"

#include <cstring>
#include <span>
#include <vector>

#include "host/display.h"
#include "host/files.h"
#include "host/status_line.h"
#include "screen/screen_map.h"
#include "sprites/catalogue.h"

namespace {

constexpr std::string_view dumpFileNameTemplate = "S***P*.bmp";
constexpr int paletteDigitAt = 5;   // counted from 0
constexpr int hundredsDigitAt = 1;
constexpr int tensDigitAt = 2;
constexpr int unitsDigitAt = 3;

// Each number is a single digit within the argument ranges; its decimal text
// without the sign blank starts with that digit.
char leadingDigit(int number) { return std::to_string(number).front(); }

}  // namespace

// Needs palette 0 to 9 and sprite 0 to 999, as each star takes one character. Sprite 42 splits
// into 42 / 100 = 0, 42 % 100 / 10 = 4 and 42 % 10 = 2.
std::string makeDumpFileName(std::int16_t palette, std::int16_t sprite) {
    std::string name(dumpFileNameTemplate);
    name[paletteDigitAt] = leadingDigit(palette);
    name[hundredsDigitAt] = leadingDigit(sprite / 100);
    name[tensDigitAt] = leadingDigit(sprite % 100 / 10);
    name[unitsDigitAt] = leadingDigit(sprite % 10);
    return name;
}

std::vector<std::uint8_t> bmpFileBytes(const BmpHeader& headerTemplate, const PaletteRecord& palette,
                                       int width, int height, std::span<const std::uint8_t> pixels) {
    const std::int32_t pixelBytes = spriteByteCount(width, height);
    // Works on a copy, so one template serves many sprites.
    BmpHeader header = headerTemplate;
    putLittleEndian32(header, bmpFileSizeAt, static_cast<std::uint32_t>(bmpHeaderBytes + pixelBytes));
    putLittleEndian32(header, bmpWidthAt, static_cast<std::uint32_t>(width));
    putLittleEndian32(header, bmpHeightAt, static_cast<std::uint32_t>(height));
    std::memcpy(&header.bytes[bmpColourTableAt], &palette, paletteRecordBytes);

    std::vector<std::uint8_t> file(header.bytes.begin(), header.bytes.end());
    file.reserve(static_cast<std::size_t>(bmpHeaderBytes + pixelBytes));
    // Positive height: the bottom row comes first; the left pixel of each
    // pair goes in the high nibble.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
        // Takes two pixels a step, so the width must be even. No padding is added, and BMP rows
        // fill whole groups of four bytes, which calls for a width divisible by 8.
        for (int x = 0; x < width; x += 2) {
            // Indices 10 and 3 give 16 * 10 + 3 = 163, or 0xA3. An index above 15 would spill into
            // its neighbour's nibble.
            file.push_back(static_cast<std::uint8_t>(16 * row[x] + row[x + 1]));
        }
    }
    return file;
}

void writeSpriteBmp(std::string_view fileName, const BmpHeader& header, const PaletteRecord& palette,
                    std::int16_t width, std::int16_t height) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(readPixel(x, y)));
        }
    }
    const std::vector<std::uint8_t> bytes = bmpFileBytes(header, palette, width, height, pixels);
    replaceFileWhole(fileName, bytes);

    setTextColor(textColour);
    setCursor(messageLineRow, 1);
    const std::string report = "Sprite dumped in " + std::string(fileName) + ".";
    writeText(report, LineEnd::yes);
    statusMessage(report);
}
