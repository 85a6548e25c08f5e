#pragma once
// The 118 bytes that open every dump file: the BMP file header (14 bytes),
// the information header (40) and a 16-colour table (64), little-endian.
// The fields are where every Windows BMP has them, so the reader
// (formats/bmp_read.cpp) finds them by the same names.

#include <array>
#include <cstdint>

inline constexpr int bmpHeaderBytes = 118;

struct BmpHeader {
    std::array<std::uint8_t, bmpHeaderBytes> bytes{};  // all zero at start
};

// Field offsets within the header.
inline constexpr int bmpSignatureAt = 0;
inline constexpr int bmpFileSizeAt = 2;
inline constexpr int bmpPixelDataOffsetAt = 10;
inline constexpr int bmpInfoHeaderSizeAt = 14;
inline constexpr int bmpWidthAt = 18;
inline constexpr int bmpHeightAt = 22;
inline constexpr int bmpPlanesAt = 26;
inline constexpr int bmpBitsPerPixelAt = 28;
inline constexpr int bmpCompressionAt = 30;
inline constexpr int bmpColoursUsedAt = 46;
inline constexpr int bmpColourTableAt = 54;  // after a 40-byte information header

inline constexpr std::uint32_t bmpFileHeaderBytes = 14;
inline constexpr std::uint32_t bmpInfoHeaderBytes = 40;
inline constexpr std::uint16_t bmpBitsPerPixel = 4;

// Sets the fields that never change: signature, pixel data offset,
// information header size, planes and bits per pixel.
void initBmpHeader(BmpHeader& header);

void putLittleEndian16(BmpHeader& header, int at, std::uint16_t value);
void putLittleEndian32(BmpHeader& header, int at, std::uint32_t value);
