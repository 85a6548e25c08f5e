#include "formats/aseprite_write.h"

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

struct ByteWriter {
    std::vector<std::uint8_t> bytes;
    void byte(unsigned value) { bytes.push_back(static_cast<std::uint8_t>(value)); }
    void word(unsigned value) {
        byte(value & 0xFF);
        byte(value >> 8 & 0xFF);
    }
    void dword(std::uint32_t value) {
        word(value & 0xFFFF);
        word(value >> 16);
    }
    // Byte by byte: GCC 12 at -O3 falsely finds an insert of zeros out of bounds.
    void zeros(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            byte(0);
        }
    }
    void append(std::span<const std::uint8_t> more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
    void putDword(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
};

void chunk(ByteWriter& out, std::uint16_t type, const ByteWriter& data) {
    out.dword(static_cast<std::uint32_t>(data.bytes.size() + 6));
    out.word(type);
    out.append(data.bytes);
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
    out.zeros(headerBytes - out.bytes.size());
    return out;
}

ByteWriter paletteData(const PaletteRecord& palette) {
    ByteWriter data;
    data.dword(paletteColourCount);
    data.dword(0);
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
    data.word(asepriteLayerVisible | editableLayer | (background ? asepriteLayerBackground : 0));
    data.word(asepriteImageLayer);
    data.word(0);  // the top of the tree
    data.zeros(2 + 2);
    data.word(asepriteBlendNormal);
    data.byte(opaque);
    data.zeros(3);
    data.word(static_cast<unsigned>(layerName.size()));
    data.bytes.insert(data.bytes.end(), layerName.begin(), layerName.end());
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
    ByteWriter out = header(first.width, first.height, frames.size(), transparentIndex.value_or(0));
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        const std::size_t start = out.bytes.size();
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
        out.putDword(start, static_cast<std::uint32_t>(out.bytes.size() - start));
    }
    out.putDword(0, static_cast<std::uint32_t>(out.bytes.size()));
    return std::move(out.bytes);
}

std::vector<std::uint8_t> indexedAsepriteBytes(const IndexedImage& image, const PaletteRecord& palette,
                                               std::optional<int> transparentIndex) {
    constexpr int stillFrameMs = 100;
    return animatedAsepriteBytes(std::span(&image, 1), palette, transparentIndex, stillFrameMs);
}
