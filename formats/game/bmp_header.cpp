/*
 * Fills in header fields one byte at a time, lowest first, so the result does not depend on the
 * machine's own byte order.
 */
#include "formats/game/bmp_header.h"

void putLittleEndian16(BmpHeader& header, int at, std::uint16_t value) {
    header.bytes[at] = static_cast<std::uint8_t>(value);
    header.bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putLittleEndian32(BmpHeader& header, int at, std::uint32_t value) {
    putLittleEndian16(header, at, static_cast<std::uint16_t>(value));
    putLittleEndian16(header, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// File size, width, height and colour table are left untouched; bmpFileBytes sets them on its own
// copy.
void initBmpHeader(BmpHeader& header) {
    header.bytes[bmpSignatureAt] = 'B';
    header.bytes[bmpSignatureAt + 1] = 'M';
    putLittleEndian32(header, bmpPixelDataOffsetAt, bmpHeaderBytes);
    putLittleEndian32(header, bmpInfoHeaderSizeAt, bmpInfoHeaderBytes);
    putLittleEndian16(header, bmpPlanesAt, 1);
    putLittleEndian16(header, bmpBitsPerPixelAt, bmpBitsPerPixel);
}
