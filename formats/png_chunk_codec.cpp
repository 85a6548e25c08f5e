/*
 * Turns PNG bytes into a Picture, and a 4-bit indexed image into PNG bytes. Reading goes in two
 * stages: readChunks checks checksums, chunk order and the header while it gathers the palette,
 * tRNS and image data, then decodeImage inflates that data, undoes the row filters and puts each
 * pixel in place, pass by pass if interlaced. Indexed files come out as colour numbers, which
 * readPngByChunks holds against the palette before looking up their colours. Writing needs no
 * passes or filters, so it packs nibbles and appends the chunks in order.
 */
#include "formats/png_chunk_codec.h"

#include <array>
#include <string>
#include <string_view>

#include "formats/png_chunks.h"
#include "formats/zlib_stream.h"

namespace {

constexpr std::uint32_t maxPngSide = 1u << 16;
constexpr std::uint8_t opaque = 255;
constexpr std::uint8_t clear = 0;
constexpr int spriteBitsPerPixel = 4;

enum ColourType : std::uint8_t { grey = 0, truecolour = 2, indexed = 3, greyAlpha = 4, truecolourAlpha = 6 };
enum Filter : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

[[noreturn]] void unreadable(const std::string& why) { throw FormatError("not a readable PNG file: " + why); }

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    ColourType type = grey;
    bool interlaced = false;
};

// Samples a pixel. The 0 after the switch is reached by numbers the enum does not name, such as 1
// or 5, and headerOf counts on it to refuse them.
int channelsOf(ColourType type) {
    switch (type) {
    case grey: return 1;
    case truecolour: return 3;
    case indexed: return 1;
    case greyAlpha: return 2;
    case truecolourAlpha: return 4;
    }
    return 0;
}

bool depthAllowed(ColourType type, int depth) {
    switch (type) {
    case grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case indexed: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case truecolour:
    case greyAlpha:
    case truecolourAlpha: return depth == 8 || depth == 16;
    }
    return false;
}

Header headerOf(std::span<const std::uint8_t> data) {
    constexpr std::size_t headerBytes = 13;
    if (data.size() != headerBytes) {
        unreadable("a header of " + std::to_string(data.size()) + " bytes");
    }
    Header header;
    header.width = pngBigEndian32(&data[0]);
    header.height = pngBigEndian32(&data[4]);
    header.depth = data[8];
    const std::uint8_t type = data[9];
    if (header.width == 0 || header.height == 0 || header.width > maxPngSide || header.height > maxPngSide) {
        unreadable("a picture of " + std::to_string(header.width) + " x " + std::to_string(header.height));
    }
    // Multiplied in 64 bits, as two sides of 65536 each pass the test above and their product,
    // 2^32, would wrap to 0 in 32 bits.
    if (std::uint64_t{header.width} * header.height > maxPicturePixels) {
        unreadable("the picture is too large");
    }
    if (type > truecolourAlpha || channelsOf(static_cast<ColourType>(type)) == 0 ||
        !depthAllowed(static_cast<ColourType>(type), header.depth)) {
        unreadable("colour type " + std::to_string(type) + " at " + std::to_string(header.depth) + " bits");
    }
    header.type = static_cast<ColourType>(type);
    if (data[10] != 0 || data[11] != 0 || data[12] > 1) {
        unreadable("an unknown compression, filter or interlace method");
    }
    header.interlaced = data[12] == 1;
    return header;
}

// What the chunks say, before the image data is inflated.
struct Chunks {
    Header header;
    bool headerSeen = false;
    std::vector<Colour> palette;
    std::vector<std::uint8_t> transparency;  // tRNS as stored
    std::vector<std::uint8_t> imageData;     // every IDAT, joined
};

bool isCritical(std::string_view type) { return (type[0] & 0x20) == 0; }

Chunks readChunks(std::span<const std::uint8_t> bytes) {
    // Has to come before the loop, which tests only that a chunk's frame bytes fit and then slices
    // by the stored length.
    checkPngChunkLengths(bytes);
    Chunks chunks;
    bool ended = false;
    bool dataEnded = false;
    std::size_t at = sizeof pngSignature;
    while (!ended) {
        if (at + chunkFrameBytes > bytes.size()) {
            unreadable("the file ends early");
        }
        const std::uint32_t length = pngBigEndian32(&bytes[at]);
        const std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const std::span<const std::uint8_t> data = bytes.subspan(at + 8, length);
        // The checksum covers the type and the data but not the length field, hence 4 + length
        // bytes from the type on.
        const bool crcRight = pngChunkCrc(bytes.subspan(at + 4, 4 + length)) == pngBigEndian32(&bytes[at + 8 + length]);
        // Moved on before the checksum is judged, so that the continue below lands on the next
        // chunk.
        at += chunkFrameBytes + length;
        if (!crcRight) {
            if (isCritical(type)) {
                unreadable("the " + std::string(type) + " chunk's checksum is wrong");
            }
            continue;  // a damaged note is passed over, as it would be if unknown
        }
        if (!chunks.headerSeen && type != "IHDR") {
            unreadable("no header first");
        }
        // IDAT chunks must follow one another: IDAT, tEXt, IDAT is refused at the third. A damaged
        // ancillary chunk has been passed over above and does not break the run.
        if (!chunks.imageData.empty() && type != "IDAT") {
            dataEnded = true;
        }
        if (type == "IHDR") {
            if (chunks.headerSeen) {
                unreadable("a second header");
            }
            chunks.header = headerOf(data);
            chunks.headerSeen = true;
        } else if (type == "PLTE") {
            if (length % 3 != 0 || length == 0 || length > 3 * 256) {
                unreadable("a palette of " + std::to_string(length) + " bytes");
            }
            // A later PLTE replaces an earlier one rather than adding to it.
            chunks.palette.clear();
            for (std::size_t i = 0; i < length; i += 3) {
                chunks.palette.push_back({data[i], data[i + 1], data[i + 2], opaque});
            }
        } else if (type == "tRNS") {
            // Kept raw because its meaning depends on the colour type: an alpha for each palette
            // entry in indexed files, 16-bit key samples in grey and truecolour ones.
            chunks.transparency.assign(data.begin(), data.end());
        } else if (type == "IDAT") {
            if (dataEnded) {
                unreadable("image data after other chunks");
            }
            chunks.imageData.insert(chunks.imageData.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            ended = true;
        } else if (isCritical(type)) {
            unreadable("an unknown critical chunk " + std::string(type));
        }
    }
    if (chunks.imageData.empty()) {
        unreadable("no image data");
    }
    // Only indexed pictures need a palette; in the other kinds a PLTE is checked and then goes
    // unused.
    if (chunks.header.type == indexed && chunks.palette.empty()) {
        unreadable("no palette");
    }
    return chunks;
}

// ---- the image data ----

struct Pass {
    // The pass's first column and row, then the steps between its columns and rows, all in pixels
    // of the full picture.
    std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> adam7 = {
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
// A picture without interlacing is a single pass over every pixel, so decodeImage needs one loop
// for both kinds.
constexpr Pass wholePicture = {0, 0, 1, 1};

// Columns or rows a pass has along one side, rounded up: side 10 from 4 in steps of 8 gives (6 +
// 7) / 8 = 1. The comparison keeps the unsigned subtraction from wrapping when the pass starts
// beyond the side.
std::uint32_t passSide(std::uint32_t side, std::uint32_t start, std::uint32_t step) {
    return side > start ? (side - start + step - 1) / step : 0;
}

// Rows are padded to whole bytes: 5 pixels at 2 bits are 10 bits and take 2 bytes. The filter byte
// is not counted, so callers add 1.
std::size_t rowBytesOf(const Header& header, std::uint32_t width) {
    return (std::size_t{width} * channelsOf(header.type) * header.depth + 7) / 8;
}

// Picks the neighbour nearest to left + above - aboveLeft, with ties going to left, then above.
// For 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and above wins.
std::uint8_t paethPredictor(int left, int above, int aboveLeft) {
    const int p = left + above - aboveLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - above), pc = std::abs(p - aboveLeft);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(pb <= pc ? above : aboveLeft);
}

// Undoes each row's filter in place; `rows` holds each row's filter byte first.
void unfilter(std::span<std::uint8_t> rows, std::size_t rowBytes, std::uint32_t height, std::size_t pixelBytes) {
    // Null for the first row, whose missing neighbours count as 0. Each interlace pass is a call
    // of its own and so starts afresh.
    const std::uint8_t* above = nullptr;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = &rows[y * (rowBytes + 1)];
        const std::uint8_t filter = row[0];
        std::uint8_t* p = row + 1;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The same byte one pixel back, already restored, which is why the bytes must be taken
            // from left to right.
            const int left = i >= pixelBytes ? p[i - pixelBytes] : 0;
            const int up1 = above ? above[i] : 0;
            const int upLeft = above && i >= pixelBytes ? above[i - pixelBytes] : 0;
            switch (filter) {
            case none: break;
            case sub: p[i] = static_cast<std::uint8_t>(p[i] + left); break;
            case up: p[i] = static_cast<std::uint8_t>(p[i] + up1); break;
            // The sum is made in int before halving, so 200 and 100 average to 150 instead of
            // wrapping at 256.
            case average: p[i] = static_cast<std::uint8_t>(p[i] + (left + up1) / 2); break;
            case paeth: p[i] = static_cast<std::uint8_t>(p[i] + paethPredictor(left, up1, upLeft)); break;
            default: unreadable("row filter " + std::to_string(filter));
            }
        }
        above = p;
    }
}

// The sample at `index` of a row, at the header's depth.
unsigned sampleAt(const std::uint8_t* row, std::size_t index, int depth) {
    if (depth == 16) {
        return unsigned{row[2 * index]} << 8 | row[2 * index + 1];
    }
    if (depth == 8) {
        return row[index];
    }
    // Low depths are packed from the high bits down. At depth 2, sample 5 starts at bit 10: byte
    // 1, shift 8 - 2 - 2 = 4, mask 3.
    const std::size_t bit = index * static_cast<std::size_t>(depth);
    const unsigned shift = 8 - static_cast<unsigned>(depth) - static_cast<unsigned>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// A sample widened or narrowed to 8 bits as libpng does: low depths by
// repeating their bits, 16 bits rounded (png_set_scale_16's formula).
std::uint8_t eightBits(unsigned sample, int depth) {
    switch (depth) {
    case 1: return static_cast<std::uint8_t>(sample * 0xFF);
    case 2: return static_cast<std::uint8_t>(sample * 0x55);
    case 4: return static_cast<std::uint8_t>(sample * 0x11);
    case 16: {
        const int high = static_cast<int>(sample >> 8), low = static_cast<int>(sample & 0xFF);
        // Rounds to the nearest of 256 levels by adding 1, 0 or -1 to the high byte: 0x12FF gives
        // 18 + 1 = 19, and 0xFF00 gives 255 - 1 = 254. The negative case relies on the shift
        // keeping the sign.
        return static_cast<std::uint8_t>(high + (((low - high + 128) * 65535) >> 24));
    }
    default: return static_cast<std::uint8_t>(sample);
    }
}

// decodeImage sizes one of the two to width x height and leaves the other empty; putPixel then
// writes by position, as interlaced pixels do not arrive in picture order.
struct Decoded {
    std::vector<std::uint8_t> indices;  // indexed files
    std::vector<Colour> pixels;         // every other kind
};

// One pixel of a row: its colour number, or its colour with tRNS applied.
void putPixel(const Chunks& chunks, const std::uint8_t* row, std::uint32_t x, std::size_t to, Decoded& out) {
    const Header& h = chunks.header;
    const std::size_t first = std::size_t{x} * channelsOf(h.type);
    if (h.type == indexed) {
        out.indices[to] = static_cast<std::uint8_t>(sampleAt(row, first, h.depth));
        return;
    }
    const std::vector<std::uint8_t>& key = chunks.transparency;
    // Compares with the key at the file's own depth, before narrowing, so that 16-bit samples
    // which merely round to the same 8 bits are not made clear as well. Key samples take two bytes
    // at any depth.
    const auto keyed = [&](std::size_t sampleIndex, unsigned sample) {
        return key.size() >= 2 * sampleIndex + 2 &&
               (unsigned{key[2 * sampleIndex]} << 8 | key[2 * sampleIndex + 1]) == sample;
    };
    Colour c;
    if (h.type == grey || h.type == greyAlpha) {
        const unsigned g = sampleAt(row, first, h.depth);
        c.red = c.green = c.blue = eightBits(g, h.depth);
        // A grey file's tRNS counts only at exactly two bytes, one key sample; at another size it
        // is ignored and the pixel stays opaque.
        c.alpha = h.type == greyAlpha ? eightBits(sampleAt(row, first + 1, h.depth), h.depth)
                                      : (key.size() == 2 && keyed(0, g) ? clear : opaque);
    } else {
        const unsigned r = sampleAt(row, first, h.depth), g = sampleAt(row, first + 1, h.depth),
                       b = sampleAt(row, first + 2, h.depth);
        c = {eightBits(r, h.depth), eightBits(g, h.depth), eightBits(b, h.depth), opaque};
        if (h.type == truecolourAlpha) {
            c.alpha = eightBits(sampleAt(row, first + 3, h.depth), h.depth);
        } else if (key.size() == 6 && keyed(0, r) && keyed(1, g) && keyed(2, b)) {
            c.alpha = clear;
        }
    }
    out.pixels[to] = c;
}

Decoded decodeImage(const Chunks& chunks) {
    const Header& h = chunks.header;
    // How far back the filters look for the pixel to the left: 6 bytes for 16-bit truecolour, and
    // 1 where several pixels share a byte and the division gives 0.
    const std::size_t pixelBytes = std::max<std::size_t>(1, static_cast<std::size_t>(channelsOf(h.type) * h.depth / 8));
    const std::span<const Pass> passes =
        h.interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(&wholePicture, 1);
    std::size_t total = 0;
    for (const Pass& pass : passes) {
        const std::uint32_t w = passSide(h.width, pass.x0, pass.dx), ht = passSide(h.height, pass.y0, pass.dy);
        // An empty pass has no filter bytes in the stream either. The loop that places pixels must
        // skip the same passes, or its offset into the raw data would drift.
        if (w != 0 && ht != 0) {
            total += (rowBytesOf(h, w) + 1) * ht;
        }
    }
    // Deflate packs at most 1032 bytes into one: data too short for the
    // picture is refused before its memory is taken.
    constexpr std::size_t mostInflatedPerByte = 1032;
    // For example, 1000 x 1000 in 8-bit grey inflates to 1,001,000 bytes with its filter bytes, so
    // fewer than 969 bytes of image data are refused.
    if (total / mostInflatedPerByte > chunks.imageData.size()) {
        unreadable("the image data is too short for the picture's size");
    }
    std::vector<std::uint8_t> raw(total);
    if (!inflateZlibInto(chunks.imageData, raw)) {
        unreadable("the image data does not inflate to the picture's size");
    }
    Decoded out;
    const std::size_t count = std::size_t{h.width} * h.height;
    if (h.type == indexed) {
        out.indices.resize(count);
    } else {
        out.pixels.resize(count);
    }
    std::size_t at = 0;
    for (const Pass& pass : passes) {
        const std::uint32_t w = passSide(h.width, pass.x0, pass.dx), ht = passSide(h.height, pass.y0, pass.dy);
        if (w == 0 || ht == 0) {
            continue;
        }
        const std::size_t rowBytes = rowBytesOf(h, w);
        const std::span<std::uint8_t> rows(&raw[at], (rowBytes + 1) * ht);
        at += rows.size();
        unfilter(rows, rowBytes, ht, pixelBytes);
        for (std::uint32_t y = 0; y < ht; ++y) {
            const std::uint8_t* row = &rows[y * (rowBytes + 1) + 1];
            for (std::uint32_t x = 0; x < w; ++x) {
                // Maps a pixel of the pass to its place in the picture: in the pass starting at
                // column 4 with steps of 8, x 1, y 1 is column 12, row 8, which at width 16 is
                // 140.
                const std::size_t to = std::size_t{pass.y0 + y * pass.dy} * h.width + pass.x0 + x * pass.dx;
                putPixel(chunks, row, x, to, out);
            }
        }
    }
    return out;
}

}  // namespace

Picture readPngByChunks(std::span<const std::uint8_t> bytes) {
    const Chunks chunks = readChunks(bytes);
    Decoded decoded = decodeImage(chunks);
    Picture picture;
    picture.width = static_cast<int>(chunks.header.width);
    picture.height = static_cast<int>(chunks.header.height);
    if (chunks.header.type != indexed) {
        picture.pixels = std::move(decoded.pixels);
        return picture;
    }
    for (std::size_t i = 0; i < chunks.palette.size(); ++i) {
        Colour c = chunks.palette[i];
        // tRNS may be shorter than the palette, and the entries it does not reach are opaque.
        c.alpha = i < chunks.transparency.size() ? chunks.transparency[i] : opaque;
        picture.fileColours.push_back(c);
    }
    picture.indices = std::move(decoded.indices);
    picture.pixels.reserve(picture.indices.size());
    for (std::size_t i = 0; i < picture.indices.size(); ++i) {
        const std::uint8_t index = picture.indices[i];
        // Colour numbers come straight from the file and may exceed a short palette, so this must
        // precede the lookup. At width 16, pixel 35 is reported as x 3, y 2.
        if (index >= picture.fileColours.size()) {
            throw FormatError("pixel x " + std::to_string(i % chunks.header.width) + ", y " +
                              std::to_string(i / chunks.header.width) + " uses palette entry " + std::to_string(index) +
                              " of a palette of " + std::to_string(picture.fileColours.size()));
        }
        picture.pixels.push_back(picture.fileColours[index]);
    }
    return picture;
}

std::vector<std::uint8_t> indexedPngByChunks(const IndexedImage& image, const PaletteRecord& palette,
                                             std::optional<int> transparentIndex) {
    // Starts zeroed, and bytes 10 to 12 stay so: deflate, the standard filter set, no interlacing.
    std::vector<std::uint8_t> header(13);
    putPngBigEndian32(&header[0], static_cast<std::uint32_t>(image.width));
    putPngBigEndian32(&header[4], static_cast<std::uint32_t>(image.height));
    header[8] = spriteBitsPerPixel;
    header[9] = indexed;
    std::vector<std::uint8_t> colours;
    for (const PaletteEntry& entry : palette.entries) {
        colours.insert(colours.end(), {entry.red, entry.green, entry.blue});
    }
    // Rows of two pixels a byte, high nibble first, each after filter byte 0:
    // filters do not help palette images.
    const std::size_t rowBytes = (static_cast<std::size_t>(image.width) + 1) / 2;
    std::vector<std::uint8_t> rows((rowBytes + 1) * static_cast<std::size_t>(image.height), none);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* from = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        std::uint8_t* packed = &rows[static_cast<std::size_t>(y) * (rowBytes + 1) + 1];
        for (int x = 0; x < image.width; ++x) {
            const int shift = x % 2 == 0 ? 4 : 0;
            // Combining with OR relies on the rows having been filled with zeros; colours 3 and 10
            // make 0x3A. Only the low four bits of a colour number are kept, and an odd width
            // leaves the last low nibble 0.
            packed[x / 2] = static_cast<std::uint8_t>(packed[x / 2] | (from[x] & 0x0F) << shift);
        }
    }
    std::vector<std::uint8_t> png(std::begin(pngSignature), std::end(pngSignature));
    // The order matters: PNG wants PLTE before tRNS, both before IDAT, and IEND last.
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "PLTE", colours);
    if (transparentIndex) {
        // Entries past the chunk's end are opaque, so it stops at the transparent one.
        std::vector<std::uint8_t> alpha(static_cast<std::size_t>(*transparentIndex) + 1, opaque);
        // Transparent index 2 gives the bytes 255, 255, 0. The index must not be negative, as it
        // sets the chunk's size.
        alpha.back() = clear;
        appendPngChunk(png, "tRNS", alpha);
    }
    appendPngChunk(png, "IDAT", zlibCompressed(rows));
    appendPngChunk(png, "IEND", {});
    return png;
}
