/*
 * Builds an indexed .aseprite file in memory from a run of images and a palette. A single image
 * takes the same path as an animation, as a run of one. The file header comes first, then each
 * frame's header and chunks; the first frame also carries the palette and the one layer that the
 * cels of all frames refer to. Chunk contents are built in a writer of their own, so their length
 * is known when the chunk is written, while file and frame sizes are written as zero and patched
 * once the bytes after them exist.
 */
#include "formats/aseprite_write.h"

#include <algorithm>
#include <string_view>

#include "formats/aseprite_file.h"
#include "formats/aseprite_read.h"
#include "formats/zlib_stream.h"

namespace {

constexpr std::uint16_t frameMagic = 0xF1FA;
constexpr std::uint16_t layerChunk = 0x2004;
constexpr std::uint16_t celChunk = 0x2005;
constexpr std::uint16_t paletteChunk = 0x2019;
constexpr std::uint16_t compressedCel = 2;
constexpr std::uint16_t editableLayer = 2;
constexpr std::uint32_t layerOpacityValid = 1;
constexpr std::uint8_t opaque = 255;
constexpr std::string_view layerName = "Sprite";
constexpr std::size_t headerBytes = 128;
constexpr int defaultGridSize = 16;

// Little-endian values written into a vector whose room is reserved ahead
// of them, so that it never grows by a few bytes (GCC 12 at -O3 warns falsely
// of bounds on such growth).
struct ByteWriter {
    // Its size is the room reserved; only the first `used` bytes have been written.
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;

    // The pointer holds only until the next call, since growing may move the bytes. An empty
    // writer asked for 4 bytes reserves 0 + 4 + 256 = 260.
    std::uint8_t* room(std::size_t count) {
        if (used + count > bytes.size()) {
            bytes.resize(std::max(2 * bytes.size(), used + count + 256));
        }
        std::uint8_t* at = bytes.data() + used;
        used += count;
        return at;
    }
    // Lowest byte first: 0xF1FA as a word gives FA, F1. Bits above `count` bytes are dropped, so
    // the value must fit its field.
    void put(std::uint32_t value, std::size_t count) {
        std::uint8_t* at = room(count);
        for (std::size_t i = 0; i < count; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void byte(unsigned value) { put(value, 1); }
    void word(unsigned value) { put(value, 2); }
    void dword(std::uint32_t value) { put(value, 4); }
    void zeros(std::size_t count) { std::fill_n(room(count), count, std::uint8_t{0}); }
    // `more` must not view this same writer, whose bytes may move while room is made.
    void append(std::span<const std::uint8_t> more) { std::copy(more.begin(), more.end(), room(more.size())); }
    std::span<const std::uint8_t> written() const { return std::span(bytes.data(), used); }
    // Cuts off the unused room and gives the bytes away; `used` is not reset, so this is the last
    // call on a writer.
    std::vector<std::uint8_t> take() {
        bytes.resize(used);
        return std::move(bytes);
    }
    // Overwrites four bytes already written and leaves `used` alone.
    void putDword(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
};

// The size counts its own 4 bytes and the type's 2, so 10 bytes of data are stored as 16.
void chunk(ByteWriter& out, std::uint16_t type, const ByteWriter& data) {
    out.dword(static_cast<std::uint32_t>(data.used + 6));
    out.word(type);
    out.append(data.written());
}

ByteWriter header(int width, int height, std::size_t frames, int transparentIndex) {
    ByteWriter out;
    out.dword(0);  // the file's size, filled in at the end
    out.word(asepriteMagic);
    out.word(static_cast<unsigned>(frames));
    out.word(static_cast<unsigned>(width));
    out.word(static_cast<unsigned>(height));
    out.word(static_cast<unsigned>(AsepriteDepth::indexed));
    out.dword(layerOpacityValid);
    out.word(100);  // the old speed; each frame keeps its own
    out.zeros(4 + 4);
    out.byte(static_cast<unsigned>(transparentIndex));
    out.zeros(3);
    out.word(paletteColourCount);
    out.byte(1);  // pixels are square
    out.byte(1);
    out.zeros(2 + 2);
    out.word(defaultGridSize);
    out.word(defaultGridSize);
    // The fields above take 44 bytes, so 84 zeros follow. A field added above shortens this by
    // itself, as long as the total stays within headerBytes.
    out.zeros(headerBytes - out.used);
    return out;
}

ByteWriter paletteData(const PaletteRecord& palette) {
    ByteWriter data;
    data.dword(paletteColourCount);
    data.dword(0);
    // First and last number are both inclusive, hence the minus one.
    data.dword(paletteColourCount - 1);
    data.zeros(8);
    for (const PaletteEntry& entry : palette.entries) {
        data.word(0);
        data.byte(entry.red);
        data.byte(entry.green);
        data.byte(entry.blue);
        data.byte(opaque);
    }
    return data;
}

ByteWriter layerData(bool background) {
    ByteWriter data;
    // Gives 3 for an ordinary layer and 11 for a background one.
    data.word(asepriteLayerVisible | editableLayer | (background ? asepriteLayerBackground : 0));
    data.word(asepriteImageLayer);
    data.word(0);  // the top of the tree
    data.zeros(2 + 2);
    data.word(asepriteBlendNormal);
    data.byte(opaque);
    data.zeros(3);
    data.word(static_cast<unsigned>(layerName.size()));
    data.append(std::span(reinterpret_cast<const std::uint8_t*>(layerName.data()), layerName.size()));
    return data;
}

ByteWriter celData(const IndexedImage& image) {
    ByteWriter data;
    data.word(0);  // the one layer
    data.zeros(2 + 2);
    data.byte(opaque);
    data.word(compressedCel);
    data.zeros(2 + 5);
    data.word(static_cast<unsigned>(image.width));
    data.word(static_cast<unsigned>(image.height));
    data.append(zlibCompressed(image.pixels));
    return data;
}

}  // namespace

std::vector<std::uint8_t> animatedAsepriteBytes(std::span<const IndexedImage> frames, const PaletteRecord& palette,
                                                std::optional<int> transparentIndex, int delayMs) {
    const IndexedImage& first = frames.front();
    // Without a transparent index 0 is stored, yet colour 0 still shows, because the layer is then
    // flagged as background.
    ByteWriter out = header(first.width, first.height, frames.size(), transparentIndex.value_or(0));
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        const std::size_t start = out.used;
        // Must match the chunk calls below: palette, layer and cel in the first frame, a cel alone
        // afterwards.
        const int chunks = frame == 0 ? 3 : 1;
        out.dword(0);  // the frame's size, filled in below
        out.word(frameMagic);
        out.word(chunks);
        out.word(static_cast<unsigned>(delayMs));
        out.zeros(2);
        out.dword(chunks);
        if (frame == 0) {
            chunk(out, paletteChunk, paletteData(palette));
            chunk(out, layerChunk, layerData(!transparentIndex));
        }
        chunk(out, celChunk, celData(frames[frame]));
        // Counted from `start`, so the frame's own 16-byte header is included.
        out.putDword(start, static_cast<std::uint32_t>(out.used - start));
    }
    out.putDword(0, static_cast<std::uint32_t>(out.used));
    return out.take();
}

std::vector<std::uint8_t> indexedAsepriteBytes(const IndexedImage& image, const PaletteRecord& palette,
                                               std::optional<int> transparentIndex) {
    constexpr int stillFrameMs = 100;
    return animatedAsepriteBytes(std::span(&image, 1), palette, transparentIndex, stillFrameMs);
}
