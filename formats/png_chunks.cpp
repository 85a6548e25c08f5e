/*
 * Writes and checks the chunk framing of PNG files in memory. Appending lays out length, type and
 * data in the grown buffer, then computes the checksum over the type and data just written, using
 * a table built at compile time. The length check walks a whole file from chunk to chunk without
 * reading chunk data or comparing checksums.
 */
#include "formats/png_chunks.h"

#include <algorithm>
#include <array>
#include <string>

#include "formats/format_error.h"

namespace {

// The checksum's reflected polynomial, and its table of every byte.
constexpr std::uint32_t crcPolynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            // One step per bit, lowest first: 128 shifts down to 1 in seven steps, and the eighth
            // turns it into the polynomial itself, so entry 128 is 0xEDB88320.
            c = (c & 1) != 0 ? crcPolynomial ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> crcOfByte = crcTable();

}  // namespace

std::uint32_t pngBigEndian32(const std::uint8_t* at) {
    // Each byte is widened before its shift, since a plain byte would become a signed int and 24
    // places could reach its sign bit. 00 00 01 02 gives 258.
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

void putPngBigEndian32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

std::uint32_t pngChunkCrc(std::span<const std::uint8_t> typeAndData) {
    // Starting from all ones makes leading zero bytes change the result; the final flip makes an
    // empty span give 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : typeAndData) {
        crc = crcOfByte[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void appendPngChunk(std::vector<std::uint8_t>& png, std::string_view type, std::span<const std::uint8_t> data) {
    const std::size_t at = png.size();
    // The buffer grows once, before any address in it is taken; data must not point into png,
    // because growing may move it. 13 bytes of data add 25.
    png.resize(at + chunkFrameBytes + data.size());
    putPngBigEndian32(&png[at], static_cast<std::uint32_t>(data.size()));
    for (std::size_t i = 0; i < 4; ++i) {
        png[at + 4 + i] = static_cast<std::uint8_t>(type[i]);
    }
    std::copy(data.begin(), data.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const std::span<const std::uint8_t> typeAndData(&png[at + 4], 4 + data.size());
    putPngBigEndian32(&png[at + 8 + data.size()], pngChunkCrc(typeAndData));
}

void checkPngChunkLengths(std::span<const std::uint8_t> bytes) {
    // Only the bytes present are compared, so an empty or cut-off signature is reported as a file
    // that ends early, not as a foreign format.
    const std::size_t signatureBytes = std::min(bytes.size(), sizeof pngSignature);
    if (!std::equal(bytes.begin(), bytes.begin() + std::ptrdiff_t(signatureBytes), std::begin(pngSignature))) {
        throw FormatError("not a PNG file (it does not begin with PNG's signature)");
    }
    if (signatureBytes < sizeof pngSignature) {
        throw FormatError("not a readable PNG file: the file ends early");
    }
    std::size_t at = sizeof pngSignature;
    while (at + chunkFrameBytes <= bytes.size()) {
        const std::uint32_t length = pngBigEndian32(bytes.data() + at);
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        // The loop condition keeps this from wrapping below zero. In a 30-byte file the chunk at 8
        // has 10 bytes left for data, so a claimed length of 11 throws.
        const std::size_t left = bytes.size() - at - chunkFrameBytes;
        if (length > left) {
            throw FormatError("not a readable PNG file: the " + type + " chunk at byte " + std::to_string(at) +
                              " claims " + std::to_string(length) + " bytes, and only " + std::to_string(left) +
                              " are left");
        }
        // Whatever follows the end chunk is not looked at.
        if (type == "IEND") {
            return;
        }
        at += chunkFrameBytes + length;
    }
}
