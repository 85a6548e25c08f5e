// Windows BMP files: 1, 4, 8, 24 and 32 bits a pixel, uncompressed, bottom-up
// or top-down. Every field is checked against the file's length before use;
// anything else is refused with the reason.

#include <string>

#include "formats/game/bmp_header.h"
#include "formats/read_picture.h"

namespace {

constexpr std::size_t fileHeaderBytes = bmpFileHeaderBytes;
constexpr std::uint32_t infoHeaderBytes = bmpInfoHeaderBytes;
constexpr std::uint32_t coreHeaderBytes = 12;
constexpr std::uint32_t uncompressed = 0;          // BI_RGB
constexpr std::uint32_t bitFields = 3;             // BI_BITFIELDS
constexpr std::size_t masksAt = bmpColourTableAt;  // where the table would start
// These fit pixels read with read32, where the first byte is the lowest: the bytes of a pixel lie
// blue, green, red, alpha.
constexpr std::uint32_t redMask = 0x00FF0000;
constexpr std::uint32_t greenMask = 0x0000FF00;
constexpr std::uint32_t blueMask = 0x000000FF;
constexpr std::uint32_t alphaMask = 0xFF000000;

[[noreturn]] void refuse(const std::string& reason) { throw FormatError(reason); }

// Joins two bytes, lowest first: 0x36 0x01 gives 0x0136, or 310. There is no range check here, so
// callers must have covered the field with needBytes.
std::uint32_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8;
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

// `end` is one past the last byte needed. It has 64 bits so that sums of 32-bit fields from the
// file don't wrap.
void needBytes(std::span<const std::uint8_t> bytes, std::uint64_t end, const char* what) {
    if (bytes.size() < end) {
        refuse(std::string("the file ends inside its ") + what + " (needs " + std::to_string(end) + " bytes, has " +
               std::to_string(bytes.size()) + ")");
    }
}

// The result of readLayout's checks: the table and every row lie inside the file, so readBmp can
// index them directly.
struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    bool withAlpha = false;  // 32 bits with an alpha mask
    std::size_t colourTableAt = 0;
    // Stays 0 for 24 and 32 bits, whose pixels hold their colours themselves.
    std::uint32_t colourCount = 0;
    std::uint64_t pixelsAt = 0;
    std::uint64_t rowBytes = 0;
};

bool supportedDepth(std::uint32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// BI_BITFIELDS is taken only for 32 bits with the masks of plain 8-bit BGRA:
// the three masks follow a 40-byte header, or sit inside a longer one.
bool standardMasks(std::span<const std::uint8_t> bytes, std::uint32_t headerBytes, bool& withAlpha) {
    // Needed because behind a 40-byte header the masks lie past the part already checked.
    needBytes(bytes, masksAt + 12, "colour masks");
    if (read32(bytes, masksAt) != redMask || read32(bytes, masksAt + 4) != greenMask ||
        read32(bytes, masksAt + 8) != blueMask) {
        return false;
    }
    // The alpha mask is the fourth, so it is there only in a header of 56 bytes or more; a shorter
    // one counts as having none.
    const std::uint32_t alpha = headerBytes >= infoHeaderBytes + 16 ? read32(bytes, masksAt + 12) : 0;
    withAlpha = alpha == alphaMask;
    return alpha == 0 || withAlpha;
}

BmpLayout readLayout(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[bmpSignatureAt] != 'B' || bytes[bmpSignatureAt + 1] != 'M') {
        refuse("not a BMP file (it does not start with BM)");
    }
    // The extra 4 bytes are the info header's own length, which is read next and decides how much
    // more must be there.
    needBytes(bytes, fileHeaderBytes + 4, "file header");
    const std::uint32_t headerBytes = read32(bytes, bmpInfoHeaderSizeAt);
    if (headerBytes == coreHeaderBytes) {
        refuse("an OS/2 BMP (12-byte header) is not supported; save it as a Windows BMP");
    }
    if (headerBytes < infoHeaderBytes) {
        refuse("unknown BMP header of " + std::to_string(headerBytes) + " bytes");
    }
    needBytes(bytes, std::uint64_t{fileHeaderBytes} + headerBytes, "header");

    BmpLayout layout;
    const auto width = static_cast<std::int32_t>(read32(bytes, bmpWidthAt));
    const auto height = static_cast<std::int32_t>(read32(bytes, bmpHeightAt));
    const std::uint32_t planes = read16(bytes, bmpPlanesAt);
    const std::uint32_t bits = read16(bytes, bmpBitsPerPixelAt);
    const std::uint32_t compression = read32(bytes, bmpCompressionAt);
    const std::uint32_t coloursUsed = read32(bytes, bmpColoursUsedAt);
    // INT32_MIN is refused because it has no positive counterpart: negating it below would
    // overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        refuse("width " + std::to_string(width) + " and height " + std::to_string(height) + " make no picture");
    }
    layout.width = width;
    // A negative height means that the rows are stored from the top down.
    layout.topDown = height < 0;
    layout.height = layout.topDown ? -height : height;
    // Multiplied in 64 bits, as 65536 x 65536 would come out as 0 in 32.
    if (std::uint64_t(layout.width) * std::uint64_t(layout.height) > maxPicturePixels) {
        refuse("the picture is too large");
    }
    if (planes != 1) {
        refuse(std::to_string(planes) + " planes (a BMP has 1)");
    }
    if (!supportedDepth(bits)) {
        refuse(std::to_string(bits) + " bits a pixel is not supported (1, 4, 8, 24 or 32 are)");
    }
    layout.bitsPerPixel = static_cast<int>(bits);
    std::size_t headerEnd = fileHeaderBytes + headerBytes;
    if (compression == bitFields) {
        if (bits != 32 || !standardMasks(bytes, headerBytes, layout.withAlpha)) {
            refuse("colour masks other than 32-bit blue, green, red (and alpha) are not supported");
        }
        // The three masks of 4 bytes follow a 40-byte header and push the colour table back by 12;
        // a longer header already contains them.
        if (headerBytes == infoHeaderBytes) {
            headerEnd += 12;
        }
    } else if (compression != uncompressed) {
        refuse("compressed BMP (method " + std::to_string(compression) + ") is not supported; save it uncompressed");
    }

    layout.pixelsAt = read32(bytes, bmpPixelDataOffsetAt);
    if (layout.pixelsAt < headerEnd) {
        refuse("the pixels would start inside the header");
    }
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        // A count of 0 stands for the full table, so 16 colours at 4 bits.
        layout.colourCount = coloursUsed == 0 ? most : coloursUsed;
        if (layout.colourCount > most) {
            refuse(std::to_string(coloursUsed) + " colours in the table of a " + std::to_string(bits) + "-bit BMP");
        }
        layout.colourTableAt = headerEnd;
        const std::uint64_t tableEnd = headerEnd + std::uint64_t{4} * layout.colourCount;
        // The table may end exactly where the pixels start, and a gap between them is accepted.
        if (tableEnd > layout.pixelsAt) {
            refuse("the colour table runs into the pixels");
        }
        needBytes(bytes, tableEnd, "colour table");
    }
    // Rows are padded to a multiple of 4 bytes. Five pixels of 24 bits are 120 bits: (120 + 31) /
    // 32 = 4 units, so 16 bytes.
    layout.rowBytes = (std::uint64_t(layout.width) * bits + 31) / 32 * 4;
    needBytes(bytes, layout.pixelsAt + layout.rowBytes * std::uint64_t(layout.height), "pixels");
    return layout;
}

unsigned indexAt(const std::uint8_t* row, int x, int bits) {
    if (bits == 8) {
        return row[x];
    }
    const int perByte = 8 / bits;
    // The leftmost pixel sits in the highest bits. At 4 bits, x 2 takes byte 1 with shift 4, and x
    // 3 the same byte with shift 0.
    const int shift = 8 - bits * (x % perByte + 1);
    return unsigned(row[x / perByte] >> shift) & ((1u << bits) - 1);
}

}  // namespace

Picture readBmp(std::span<const std::uint8_t> bytes) {
    const BmpLayout layout = readLayout(bytes);
    Picture picture;
    picture.width = layout.width;
    picture.height = layout.height;
    const bool indexed = layout.bitsPerPixel <= 8;
    for (std::uint32_t i = 0; i < layout.colourCount; ++i) {
        const std::size_t at = layout.colourTableAt + 4 * std::size_t{i};
        // A table entry is stored blue, green, red and a fourth byte, which is not used.
        picture.fileColours.push_back({bytes[at + 2], bytes[at + 1], bytes[at]});
    }
    const std::size_t count = std::size_t(layout.width) * std::size_t(layout.height);
    picture.pixels.reserve(count);
    if (indexed) {
        picture.indices.reserve(count);
    }
    for (int y = 0; y < layout.height; ++y) {
        // In a bottom-up file 3 rows high, the top row y 0 is stored row 2.
        const int stored = layout.topDown ? y : layout.height - 1 - y;
        const std::uint8_t* row = bytes.data() + layout.pixelsAt + layout.rowBytes * std::uint64_t(stored);
        for (int x = 0; x < layout.width; ++x) {
            if (indexed) {
                const unsigned index = indexAt(row, x, layout.bitsPerPixel);
                // The table may be shorter than the depth allows: with 10 colours at 4 bits, an
                // index of 12 has no entry.
                if (index >= layout.colourCount) {
                    refuse("pixel x " + std::to_string(x) + ", y " + std::to_string(y) + " uses colour " +
                           std::to_string(index) + " of a table of " + std::to_string(layout.colourCount));
                }
                picture.indices.push_back(static_cast<std::uint8_t>(index));
                picture.pixels.push_back(picture.fileColours[index]);
            } else {
                const std::uint8_t* p = row + std::size_t(x) * std::size_t(layout.bitsPerPixel / 8);
                // Without an alpha mask, the fourth byte of a 32-bit pixel is ignored and the
                // pixel is opaque.
                const std::uint8_t alpha = layout.withAlpha ? p[3] : std::uint8_t{255};
                picture.pixels.push_back({p[2], p[1], p[0], alpha});
            }
        }
    }
    return picture;
}
