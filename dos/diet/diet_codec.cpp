/*
 * Joins the header code to the stream coder in both directions. Compressing runs the encoder
 * first, since the header holds the finished stream's CRC and length; restoring reads the header
 * first, since it says where the stream lies.
 */
#include "dos/diet/diet_codec.h"

#include <cstdio>

#include "dos/diet/crc16.h"
#include "dos/diet/decoder.h"
#include "dos/diet/encoder.h"
#include "dos/diet/fail.h"
#include "dos/diet/header.h"

namespace diet {
namespace {

// At least four digits, so 4Ch prints as 004Ch; the longest text, FFFFh, fits with its terminator.
std::string hexWord(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", unsigned{value});
    return text;
}

}  // namespace

std::vector<std::uint8_t> compressToFile(std::span<const std::uint8_t> original, Era era) {
    return buildFile(era, compressStream(original), original.size());
}

std::vector<std::uint8_t> decompressFile(std::span<const std::uint8_t> file) {
    const Header header = readHeader(file);
    const auto stream = file.subspan(header.streamOffset, header.streamBytes);
    // The CRC covers the compressed bytes only, so damage is refused before decoding.
    const std::uint16_t crc = crc16Arc(stream);
    if (crc != header.storedCrc) {
        failAt(header.streamOffset, "stream",
               "CRC mismatch (stored " + hexWord(header.storedCrc) + ", computed " + hexWord(crc) +
                   "): the file is damaged");
    }
    // Era A leaves originalBytes empty, so no expected length is handed on.
    return decodeStream(stream, header.streamOffset, header.originalBytes);
}

}  // namespace diet
