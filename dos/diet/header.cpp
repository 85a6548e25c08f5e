/*
 * Recognises the three header layouts by their first bytes, decodes them into a Header, and builds
 * files in the same layouts. fileEra picks the layout, and readHeader passes the file to readEraA
 * or to readDlzBlock, which serves eras B and C with one block at different offsets. buildFile
 * appends the fields in the order the readers expect, so a changed offset or width must be changed
 * on both sides. The stored CRC is only extracted here, not compared with the stream.
 */
#include "dos/diet/header.h"

#include <algorithm>
#include <array>

#include "dos/diet/crc16.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/fail.h"
#include "dos/diet/format.h"

namespace diet {
namespace {

// MOV AH,4Ch / INT 21h: run as a .COM program, the file just exits.
constexpr std::array<std::uint8_t, 4> exitProgram{0xB4, 0x4C, 0xCD, 0x21};
// Opens an era B file; in eras A and C it follows the four bytes of exitProgram.
constexpr std::array<std::uint8_t, 2> dietSignature{0x9D, 0x89};
constexpr std::array<std::uint8_t, 3> dlzTag{'d', 'l', 'z'};

// Tag 3, flags with the stream length's top bits 1, rest of that length 2, CRC 2, original length
// 3: 11 bytes.
constexpr std::size_t dlzBlockBytes = 11;
// Four bytes of exitProgram and two of signature come before the CRC, and the stream starts right
// after its two bytes.
constexpr std::size_t eraACrcOffset = 6;
constexpr std::size_t eraAStreamOffset = 8;

struct EraLayout {
    Era era;
    std::size_t dlzOffset;  // where the "dlz" block starts; unused in era A
};

// dlzOffsetOf indexes this table by the enumerator's value, so the rows must stay in that order.
// The offsets are what precedes the block: 2 signature bytes in B, 4 + 2 in C.
constexpr std::array<EraLayout, 3> layouts{{
    {Era::A, 0},
    {Era::B, 2},
    {Era::C, 6},
}};

constexpr std::size_t dlzOffsetOf(Era era) { return layouts[static_cast<std::size_t>(era)].dlzOffset; }

// The size test comes first, so a file too short for the expected bytes gives false and is not
// read past its end.
bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::span<const std::uint8_t> expected) {
    return bytes.size() >= at + expected.size() &&
           std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Little-endian: bytes 34 12 give 0x1234. Neither index is checked, so callers must have tested
// the size first.
std::size_t u16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::size_t{bytes[at]} | std::size_t{bytes[at + 1]} << 8;
}

// Byte by byte: GCC 12 at -O2 takes a range insert into the fresh vector for
// an overflow (-Wstringop-overflow), though the vector grows as needed.
void putBytes(std::vector<std::uint8_t>& bytes, std::span<const std::uint8_t> more) {
    for (const std::uint8_t byte : more) {
        bytes.push_back(byte);
    }
}

void putU16(std::vector<std::uint8_t>& bytes, std::size_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// This layout stores no lengths: the stream is whatever follows the header, and originalBytes
// stays empty. A file of exactly 8 bytes yields an empty stream.
Header readEraA(std::span<const std::uint8_t> file) {
    if (file.size() < eraAStreamOffset) {
        failAt(file.size(), "header", "file ends inside the 8-byte header");
    }
    Header header;
    header.era = Era::A;
    header.streamOffset = eraAStreamOffset;
    header.streamBytes = file.size() - eraAStreamOffset;
    header.storedCrc = static_cast<std::uint16_t>(u16At(file, eraACrcOffset));
    return header;
}

Header readDlzBlock(std::span<const std::uint8_t> file, Era era) {
    const std::size_t dlz = dlzOffsetOf(era);
    // The whole header, 13 bytes in era B and 17 in era C, must be present before any field is
    // read, as the reads below are unchecked.
    if (file.size() < dlz + dlzBlockBytes) {
        failAt(file.size(), "header", "file ends inside the " + std::to_string(dlz + dlzBlockBytes) + "-byte header");
    }
    Header header;
    header.era = era;
    // One byte holds two fields: the high nibble is the flags, the low nibble bits 16-19 of the
    // stream length.
    header.flags = file[dlz + 3] & 0xF0;
    if (header.flags & anotherBlockFlag) {
        failAt(dlz + 3, "header flags", "flag 80h (another block follows) is not supported");
    }
    header.streamOffset = dlz + dlzBlockBytes;
    // With 01 in the shared byte and 45 23 after it, the length is 0x12345.
    header.streamBytes = std::size_t{file[dlz + 3] & 0x0Fu} << 16 | u16At(file, dlz + 4);
    header.storedCrc = static_cast<std::uint16_t>(u16At(file, dlz + 6));
    // Bits 0-1 of +8 are unused and ignored.
    header.originalBytes = (std::size_t{file[dlz + 8]} >> 2) << 16 | u16At(file, dlz + 9);
    // Cannot wrap below zero, since the size test above ensures the header fits. Bytes left over
    // after the stream are accepted.
    const std::size_t available = file.size() - header.streamOffset;
    if (header.streamBytes > available) {
        failAt(dlz + 4, "header compressed length",
               std::to_string(header.streamBytes) + " bytes run past the end of the file (" +
                   std::to_string(available) + " bytes follow the header)");
    }
    return header;
}

}  // namespace

std::optional<Era> fileEra(std::span<const std::uint8_t> file) {
    if (startsWith(file, 0, dietSignature) && startsWith(file, 2, dlzTag)) {
        return Era::B;
    }
    if (startsWith(file, 0, exitProgram) && startsWith(file, 4, dietSignature)) {
        // Both layouts begin with the same six bytes, so only the tag tells them apart.
        return startsWith(file, 6, dlzTag) ? Era::C : Era::A;
    }
    return std::nullopt;
}

Header readHeader(std::span<const std::uint8_t> file) {
    const std::optional<Era> era = fileEra(file);
    if (!era) {
        failAt(0, "header", "not a DIET data file (unknown signature)");
    }
    return *era == Era::A ? readEraA(file) : readDlzBlock(file, *era);
}

std::vector<std::uint8_t> buildFile(Era era, std::span<const std::uint8_t> stream, std::size_t originalBytes) {
    // Era A has no length fields, so neither limit applies to it. For the others, a larger value
    // would spill into the flags nibble or lose its top bits.
    if (era != Era::A && stream.size() > maxStreamBytes) {
        throw Error("compressed stream of " + std::to_string(stream.size()) + " bytes is over the format's limit of " +
                    std::to_string(maxStreamBytes));
    }
    if (era != Era::A && originalBytes > maxOriginalBytes) {
        throw Error("original of " + std::to_string(originalBytes) + " bytes is over the format's limit of " +
                    std::to_string(maxOriginalBytes));
    }
    // Covers the compressed stream only, neither the header nor the original data.
    const std::uint16_t crc = crc16Arc(stream);
    std::vector<std::uint8_t> file;
    // Reserves for era C's 17-byte header, the longest, so the vector need not grow in any era.
    file.reserve(dlzOffsetOf(Era::C) + dlzBlockBytes + stream.size());
    if (era != Era::B) {
        putBytes(file, exitProgram);
    }
    putBytes(file, dietSignature);
    if (era == Era::A) {
        putU16(file, crc);
    } else {
        putBytes(file, dlzTag);
        // Flags nibble 0: a plain data file.
        file.push_back(static_cast<std::uint8_t>(stream.size() >> 16));
        putU16(file, stream.size() & 0xFFFF);
        putU16(file, crc);
        // The top six bits sit above two unused ones: 0x12345 is written as 04 45 23, and
        // readDlzBlock shifts the 04 back to 01.
        file.push_back(static_cast<std::uint8_t>((originalBytes >> 16) << 2));
        putU16(file, originalBytes & 0xFFFF);
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

}  // namespace diet
