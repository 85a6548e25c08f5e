/*
 * Reads an Aseprite file from memory into its canvas, layers, palette and frames of cels, with the
 * cels' pixels decompressed. parseAsepriteFile reads the header, then walks the frames and their
 * chunks, handing readChunk a ByteReader over each chunk's own bytes, so that a wrong length ends
 * in a FormatError and not in a read of the next chunk. Layers, palette and the running count of
 * cel pixels carry over between chunks, so order matters: a cel needs its layer read before it.
 * Nothing is drawn here; links, tilemap cels and opacities are only recorded.
 */
#include "formats/aseprite_file.h"

#include <algorithm>
#include <string_view>

#include "formats/aseprite_read.h"
#include "formats/format_error.h"
#include "formats/read_picture.h"
#include "formats/zlib_stream.h"

namespace {

constexpr std::size_t headerBytes = 128;
constexpr std::size_t frameHeaderBytes = 16;
constexpr std::size_t chunkHeaderBytes = 6;
constexpr std::uint16_t frameMagic = 0xF1FA;
constexpr std::uint16_t manyChunks = 0xFFFF;

constexpr std::uint32_t layerOpacityFlag = 1;
constexpr std::uint32_t groupOpacityFlag = 2;

constexpr std::uint16_t oldPaletteChunk = 0x0004;
constexpr std::uint16_t oldSixBitPaletteChunk = 0x0011;
constexpr std::uint16_t layerChunk = 0x2004;
constexpr std::uint16_t celChunk = 0x2005;
constexpr std::uint16_t paletteChunk = 0x2019;

constexpr std::uint16_t rawCel = 0;
constexpr std::uint16_t linkedCel = 1;
constexpr std::uint16_t compressedCel = 2;
constexpr std::uint16_t compressedTilemapCel = 3;
constexpr std::uint16_t paletteEntryNamed = 1;

// More colours than an indexed picture can number; RGBA files may keep a
// larger palette, which this reader has no use for.
constexpr std::size_t maxPaletteEntries = 256;
// Every cel decoded, in pixels, and the layers: bound the work a small file
// can ask for.
constexpr std::uint64_t maxCelPixels = 4 * maxPicturePixels;
constexpr std::size_t maxLayers = 1024;

[[noreturn]] void cutShort(std::string_view what) { throw FormatError("cut short in " + std::string(what)); }

// Little-endian values from a part of the file, refusing to read past it.
struct ByteReader {
    std::span<const std::uint8_t> bytes;
    std::string_view part;  // for messages: the header, a layer chunk
    // Stays at or below bytes.size(), since take alone moves it and checks first; the subtractions
    // in take and rest therefore cannot wrap.
    std::size_t at = 0;

    std::span<const std::uint8_t> take(std::size_t count) {
        // Compares with what is left instead of adding count to the position, as a sum could
        // overflow for a huge count.
        if (count > bytes.size() - at) cutShort(part);
        const std::span<const std::uint8_t> taken = bytes.subspan(at, count);
        at += count;
        return taken;
    }
    std::uint8_t byte() { return take(1)[0]; }
    std::uint16_t word() {
        const auto b = take(2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::int16_t shortValue() { return static_cast<std::int16_t>(word()); }
    std::uint32_t dword() {
        const auto b = take(4);
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    }
    void skip(std::size_t count) { take(count); }
    // A string is a 16-bit byte count followed by that many bytes, with no terminator.
    std::string text() {
        const std::size_t length = word();
        const auto b = take(length);
        return std::string(b.begin(), b.end());
    }
    std::span<const std::uint8_t> rest() { return take(bytes.size() - at); }
};

AsepriteDepth depthOf(std::uint16_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 8: return AsepriteDepth::indexed;
    case 16: return AsepriteDepth::greyscale;
    case 32: return AsepriteDepth::rgba;
    default: throw FormatError("a colour depth of " + std::to_string(bitsPerPixel) + " bits; 8, 16 or 32 are read");
    }
}

void readHeader(ByteReader& header, std::size_t fileBytes, AsepriteFile& file, std::size_t& frameCount) {
    const std::uint32_t size = header.dword();
    // Checked before the size, so that some other kind of file is reported as such and not as a
    // shortened Aseprite file.
    if (header.word() != asepriteMagic) throw FormatError("not an Aseprite file");
    // Only a file shorter than its stated size is refused; extra bytes at the end are let through.
    if (size > fileBytes) cutShort("the file (its header says " + std::to_string(size) + " bytes)");
    frameCount = header.word();
    file.width = header.word();
    file.height = header.word();
    file.depth = depthOf(header.word());
    const std::uint32_t flags = header.dword();
    file.layerOpacityValid = (flags & layerOpacityFlag) != 0;
    file.groupOpacityValid = (flags & groupOpacityFlag) != 0;
    header.skip(2 + 4 + 4);  // speed (kept in each frame now), two zeros
    file.transparentIndex = header.byte();
    // The limit covers the canvas area times the number of frames, in 64 bits, which three 16-bit
    // factors cannot overflow. Counting no frames as one keeps the product from becoming zero, so
    // an oversized canvas is still named as the fault before the missing frame is.
    if (file.width == 0 || file.height == 0 ||
        std::uint64_t(file.width) * std::uint64_t(file.height) * std::max<std::size_t>(frameCount, 1) >
            maxPicturePixels) {
        throw FormatError("a canvas of " + std::to_string(file.width) + " × " + std::to_string(file.height) + " in " +
                          std::to_string(frameCount) + " frames " +
                          (file.width == 0 || file.height == 0 ? "holds no pixel" : "is too large"));
    }
    if (frameCount == 0) throw FormatError("no frame");
}

AsepriteLayer readLayer(ByteReader& chunk) {
    AsepriteLayer layer;
    layer.flags = chunk.word();
    layer.type = chunk.word();
    layer.childLevel = chunk.word();
    chunk.skip(2 + 2);  // the default size, unused
    layer.blendMode = chunk.word();
    layer.opacity = chunk.byte();
    chunk.skip(3);
    layer.name = chunk.text();
    return layer;
}

void readPalette(ByteReader& chunk, std::vector<Colour>& palette) {
    const std::uint32_t size = chunk.dword();
    const std::uint32_t first = chunk.dword();
    const std::uint32_t last = chunk.dword();
    chunk.skip(8);
    // Keeps every index below size, and so inside the resized palette. It also holds last under
    // the largest 32-bit value, so the loop's counter cannot wrap and run forever.
    if (first > last || last >= size) throw FormatError("a palette chunk's entries lie outside its size");
    const bool kept = size <= maxPaletteEntries;
    // Resizing keeps the colours already there, so a later chunk may change just the entries from
    // first to last.
    if (kept) palette.resize(size);
    for (std::uint32_t entry = first; entry <= last; ++entry) {
        const std::uint16_t flags = chunk.word();
        const auto rgba = chunk.take(4);
        // The name is read only to step over it; otherwise the next entry would start inside it.
        if (flags & paletteEntryNamed) chunk.text();
        if (kept) palette[entry] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    // An oversized palette leaves none at all, not even an earlier one, and an indexed file that
    // ends up so is refused at the end of parseAsepriteFile.
    if (!kept) palette.clear();
}

// The chunks of before the RGBA palette: packets of colours, 0-255 or 0-63.
void readOldPalette(ByteReader& chunk, std::vector<Colour>& palette, bool sixBit) {
    const std::uint16_t packets = chunk.word();
    std::size_t entry = 0;
    for (std::uint16_t packet = 0; packet < packets; ++packet) {
        // The skip counts from where the previous packet ended. Skip 2 with count 3 fills entries
        // 2 to 4, and a following skip of 1 starts at entry 6.
        entry += chunk.byte();
        std::size_t count = chunk.byte();
        // A count byte of 0 means 256 colours, which passes the next check only when the packet
        // starts at entry 0.
        if (count == 0) count = maxPaletteEntries;
        if (entry + count > maxPaletteEntries) throw FormatError("an old palette chunk of more than 256 colours");
        if (palette.size() < entry + count) palette.resize(entry + count);
        for (std::size_t colour = 0; colour < count; ++colour, ++entry) {
            const auto rgb = chunk.take(3);
            const auto scaled = [sixBit](std::uint8_t v) {
                // Stretches 0-63 to 0-255, rounding down: 63 gives 255 and 32 gives 129. Larger
                // values are taken as 63, so the result fits a byte.
                return sixBit ? static_cast<std::uint8_t>(std::min(v, std::uint8_t{63}) * 255 / 63) : v;
            };
            palette[entry] = {scaled(rgb[0]), scaled(rgb[1]), scaled(rgb[2]), 255};
        }
    }
}

// Reads the fields common to all cels, then returns early for a linked or tilemap cel, which gets
// no pixels here. celPixels is the total for the whole file, not for this cel.
AsepriteCel readCel(ByteReader& chunk, const AsepriteFile& file, int frame, std::uint64_t& celPixels) {
    AsepriteCel cel;
    cel.layer = chunk.word();
    cel.x = chunk.shortValue();
    cel.y = chunk.shortValue();
    cel.opacity = chunk.byte();
    const std::uint16_t type = chunk.word();
    if (chunk.shortValue() != 0) {
        throw FormatError("a cel drawn out of its layer's order (a z-index); keep each cel in its layer's order");
    }
    chunk.skip(5);
    // Only layers already read count, so a cel that comes before its layer's chunk is refused too.
    if (cel.layer >= static_cast<int>(file.layers.size())) {
        throw FormatError("a cel of layer " + std::to_string(cel.layer) + ", which the file does not have");
    }
    if (type == linkedCel) {
        cel.linkedFrame = chunk.word();
        // A link can only point backwards, so frame 0 can hold none, and following links from cel
        // to cel must come to an end.
        if (*cel.linkedFrame >= frame) throw FormatError("a cel linked to a frame not before its own");
        return cel;
    }
    if (type == compressedTilemapCel) {
        cel.tilemap = true;
        return cel;
    }
    if (type != rawCel && type != compressedCel) throw FormatError("a cel of kind " + std::to_string(type));
    cel.width = chunk.word();
    cel.height = chunk.word();
    // Added up and checked before the resize below, so that a few bytes claiming a huge cel are
    // refused before memory is set aside for it.
    celPixels += std::uint64_t(cel.width) * std::uint64_t(cel.height);
    if (celPixels > maxCelPixels) throw FormatError("cels of more pixels than any sprite sheet needs");
    cel.pixels.resize(std::size_t(cel.width) * std::size_t(cel.height) * asepritePixelBytes(file.depth));
    const std::span<const std::uint8_t> data = chunk.rest();
    if (type == rawCel) {
        // Raw data longer than the cel needs is accepted and its tail ignored.
        if (data.size() < cel.pixels.size()) cutShort("a cel's pixels");
        std::copy_n(data.begin(), cel.pixels.size(), cel.pixels.begin());
    } else if (!inflateZlibInto(data, cel.pixels)) {
        throw FormatError("a cel's compressed pixels are damaged, or not its size");
    }
    return cel;
}

void readChunk(std::uint16_t type, ByteReader& chunk, AsepriteFile& file, int frame, bool& newPalette,
               std::uint64_t& celPixels) {
    switch (type) {
    case layerChunk:
        // The layer list comes from the first frame alone; layer chunks in later frames are passed
        // over, so cels' layer numbers keep their meaning.
        if (frame != 0) break;
        if (file.layers.size() == maxLayers) throw FormatError("more than " + std::to_string(maxLayers) + " layers");
        file.layers.push_back(readLayer(chunk));
        break;
    // Goes to the newest frame, which parseAsepriteFile must have appended before it reads that
    // frame's chunks.
    case celChunk: file.frames.back().cels.push_back(readCel(chunk, file, frame, celPixels)); break;
    case paletteChunk:
        // Stays set for the rest of the file, so old palette chunks in later frames cannot
        // overwrite these colours either.
        newPalette = true;
        readPalette(chunk, file.palette);
        break;
    case oldPaletteChunk:
    case oldSixBitPaletteChunk:
        // Files that carry the RGBA palette carry these only for older readers.
        if (!newPalette) readOldPalette(chunk, file.palette, type == oldSixBitPaletteChunk);
        break;
    default: break;  // tags, slices, user data, colour profiles: nothing to draw
    }
}

}  // namespace

// Relies on the enumerators' values being bits per pixel: 32 gives 4 bytes.
int asepritePixelBytes(AsepriteDepth depth) { return static_cast<int>(depth) / 8; }

AsepriteFile parseAsepriteFile(std::span<const std::uint8_t> bytes) {
    AsepriteFile file;
    ByteReader header{bytes, "the header"};
    std::size_t frameCount = 0;
    readHeader(header, bytes.size(), file, frameCount);
    // readHeader stops well short of byte 128, so a file can pass it and still be too short;
    // without this check the first subspan below would start past the end.
    if (bytes.size() < headerBytes) cutShort("the header");
    bool newPalette = false;
    std::uint64_t celPixels = 0;
    std::size_t at = headerBytes;
    for (std::size_t frame = 0; frame < frameCount; ++frame) {
        ByteReader frameHeader{bytes.subspan(at), "a frame's header"};
        const std::uint32_t frameBytes = frameHeader.dword();
        if (frameHeader.word() != frameMagic) throw FormatError("frame " + std::to_string(frame) + " is damaged");
        const std::uint16_t oldCount = frameHeader.word();
        file.frames.emplace_back().durationMs = frameHeader.word();
        frameHeader.skip(2);
        const std::uint32_t newCount = frameHeader.dword();
        // The 32-bit count wins when it is set; a zero there falls back to the 16-bit one unless
        // that is 0xFFFF. Old 12 with new 0 gives 12, and old 0xFFFF with new 70000 gives 70000.
        const std::uint32_t chunkCount = newCount != 0 || oldCount == manyChunks ? newCount : oldCount;
        // Must come before the subspan below, whose length would wrap for a frame of under 16
        // bytes. It also keeps the position within the file for the next frame.
        if (frameBytes < frameHeaderBytes || frameBytes > bytes.size() - at) {
            cutShort("frame " + std::to_string(frame));
        }
        ByteReader chunks{bytes.subspan(at + frameHeaderBytes, frameBytes - frameHeaderBytes), "a frame's chunks"};
        for (std::uint32_t index = 0; index < chunkCount; ++index) {
            ByteReader chunkHeader{chunks.bytes.subspan(chunks.at), "a chunk's header"};
            const std::uint32_t chunkBytes = chunkHeader.dword();
            const std::uint16_t type = chunkHeader.word();
            if (chunkBytes < chunkHeaderBytes) throw FormatError("a chunk shorter than its own header");
            // Takes the whole chunk before it is read, so bytes that readChunk leaves unread are
            // skipped. As each chunk uses up at least 6 bytes, a false chunk count soon runs out
            // of frame and throws.
            const auto data = chunks.take(chunkBytes).subspan(chunkHeaderBytes);
            ByteReader chunk{data, "a chunk"};
            readChunk(type, chunk, file, static_cast<int>(frame), newPalette, celPixels);
        }
        at += frameBytes;
    }
    // Tested only after the last frame, because a palette chunk may stand in any of them.
    if (file.depth == AsepriteDepth::indexed && file.palette.empty()) {
        throw FormatError("an indexed file without a palette of at most 256 colours");
    }
    return file;
}
