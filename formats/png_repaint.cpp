/*
 * Walks the chunks after the signature to the first palette chunk, then overwrites its colours and
 * checksum in place, so the file keeps its length.
 */
#include <string_view>

#include "formats/format_error.h"
#include "formats/png_chunks.h"
#include "formats/png_write.h"

namespace {

constexpr std::string_view paletteChunkType = "PLTE";

}  // namespace

std::vector<std::uint8_t> withPngPalette(std::vector<std::uint8_t> png, const PaletteRecord& palette) {
    std::size_t at = sizeof pngSignature;
    while (at + chunkFrameBytes <= png.size()) {
        const std::size_t length = pngBigEndian32(&png[at]);
        std::uint8_t* type = &png[at + 4];
        if (std::string_view(reinterpret_cast<const char*>(type), 4) == paletteChunkType) {
            std::uint8_t* data = type + 4;
            for (const PaletteEntry& entry : palette.entries) {
                *data++ = entry.red;
                *data++ = entry.green;
                *data++ = entry.blue;
            }
            // The checksum covers type and data, not the length field: 52 bytes for 16 colours.
            // data reaches the checksum's place only if the chunk holds exactly the palette's
            // entry count.
            putPngBigEndian32(data, pngChunkCrc({type, 4 + length}));
            return png;
        }
        at += chunkFrameBytes + length;
    }
    throw FormatError("PNG encoding failed: no palette chunk");
}
