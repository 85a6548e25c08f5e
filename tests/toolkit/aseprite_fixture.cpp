/*
 * Turns a recipe into the bytes of an Aseprite file, with no checks on whether the recipe makes
 * sense. asepriteBytes writes the header and then the frames in order; the chunk builders each
 * fill a Writer of their own and pass it to chunk, which puts the size and type in front. Sizes of
 * the file and of a frame are known only once their content is written, so a zero is put down
 * first and overwritten later. Numbers are stored low byte first.
 */
#include "toolkit/aseprite_fixture.h"

#include <zlib.h>

#include <stdexcept>

namespace {

struct Writer {
    std::vector<std::uint8_t> bytes;
    void byte(int v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    // Keeps the low 16 bits and drops the rest, low byte first: 300, or 0x012C, becomes 2C 01.
    void word(int v) {
        byte(v & 0xFF);
        byte(v >> 8 & 0xFF);
    }
    void dword(std::uint32_t v) {
        word(static_cast<int>(v & 0xFFFF));
        word(static_cast<int>(v >> 16));
    }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    // The length counts bytes, not letters, and no terminating zero follows.
    void text(const std::string& s) {
        word(static_cast<int>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void append(const std::vector<std::uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
    // Overwrites four bytes that must already be there; it does not grow the buffer.
    void putDword(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

// The size counts its own four bytes and the two of the type, so ten bytes of data give 16.
std::vector<std::uint8_t> chunk(int type, const std::vector<std::uint8_t>& data) {
    Writer w;
    w.dword(static_cast<std::uint32_t>(data.size() + 6));
    w.word(type);
    w.append(data);
    return w.bytes;
}

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& raw) {
    // compressBound gives the largest size the result can have; compress2 then sets it to the size
    // used, and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib failed");
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> layerChunk(const AsepriteLayerRecipe& layer) {
    Writer w;
    w.word(layer.flags);
    w.word(layer.type);
    w.word(layer.childLevel);
    w.word(0);
    w.word(0);
    w.word(layer.blendMode);
    w.byte(layer.opacity);
    w.zeros(3);
    w.text(layer.name);
    // A layer of type 2 is a tilemap and carries one more field, the index of its tileset.
    if (layer.type == 2) w.dword(0);
    return chunk(0x2004, w.bytes);
}

std::vector<std::uint8_t> paletteChunk(const std::vector<Colour>& palette) {
    Writer w;
    w.dword(static_cast<std::uint32_t>(palette.size()));
    w.dword(0);
    // The last index, not a count. An empty palette would wrap round to a huge number, so
    // asepriteBytes leaves the chunk out in that case.
    w.dword(static_cast<std::uint32_t>(palette.size() - 1));
    w.zeros(8);
    for (const Colour& c : palette) {
        w.word(0);
        w.byte(c.red);
        w.byte(c.green);
        w.byte(c.blue);
        w.byte(c.alpha);
    }
    return chunk(0x2019, w.bytes);
}

std::vector<std::uint8_t> celChunk(const AsepriteCelRecipe& cel) {
    Writer w;
    w.word(cel.layer);
    // Offsets are signed 16-bit values: -1 is stored as 0xFFFF.
    w.word(cel.x & 0xFFFF);
    w.word(cel.y & 0xFFFF);
    w.byte(cel.opacity);
    // The link is tested first, so a linked cel is written as type 1 even though compressed is
    // true by default.
    w.word(cel.linkedFrame ? 1 : cel.compressed ? 2 : 0);
    w.word(0);  // z-index
    w.zeros(5);
    if (cel.linkedFrame) {
        w.word(*cel.linkedFrame);
    } else {
        w.word(cel.width);
        w.word(cel.height);
        w.append(cel.compressed ? deflated(cel.pixels) : cel.pixels);
    }
    return chunk(0x2005, w.bytes);
}

}  // namespace

std::vector<std::uint8_t> asepriteBytes(const AsepriteRecipe& recipe) {
    Writer w;
    w.dword(0);  // the size, filled in at the end
    w.word(0xA5E0);
    w.word(static_cast<int>(recipe.frames.size()));
    w.word(recipe.width);
    w.word(recipe.height);
    w.word(recipe.depth);
    w.dword(recipe.flags);
    w.word(100);
    w.dword(0);
    w.dword(0);
    w.byte(recipe.transparentIndex);
    w.zeros(3);
    // A count of 256 is written as 0, as the format has it.
    w.word(static_cast<int>(recipe.palette.size() == 256 ? 0 : recipe.palette.size()));
    w.byte(1);
    w.byte(1);
    // These 92 zeros follow 36 bytes and bring the header to its fixed 128; the first frame must
    // start there.
    w.zeros(2 + 2 + 2 + 2 + 84);
    for (std::size_t frame = 0; frame < recipe.frames.size(); ++frame) {
        std::vector<std::vector<std::uint8_t>> chunks;
        // Layers are written once, ahead of the cels that refer to them by number.
        if (frame == 0) {
            if (!recipe.palette.empty()) chunks.push_back(paletteChunk(recipe.palette));
            for (const AsepriteLayerRecipe& layer : recipe.layers) chunks.push_back(layerChunk(layer));
        }
        for (const AsepriteCelRecipe& cel : recipe.frames[frame]) chunks.push_back(celChunk(cel));
        const std::size_t start = w.bytes.size();
        w.dword(0);
        w.word(0xF1FA);
        // The count of chunks is stored twice, here in the old 16-bit field and below in the newer
        // 32-bit one.
        w.word(static_cast<int>(chunks.size()));
        w.word(frame < recipe.durationsMs.size() ? recipe.durationsMs[frame] : 100);
        w.zeros(2);
        w.dword(static_cast<std::uint32_t>(chunks.size()));
        for (const auto& c : chunks) w.append(c);
        // The frame's size includes its own 16-byte header, so it is measured from start.
        w.putDword(start, static_cast<std::uint32_t>(w.bytes.size() - start));
    }
    w.putDword(0, static_cast<std::uint32_t>(w.bytes.size()));
    return w.bytes;
}

AsepriteRecipe singleCelRecipe(int width, int height, int depth, std::vector<std::uint8_t> pixels,
                               std::vector<Colour> palette) {
    AsepriteRecipe recipe{.width = width, .height = height, .depth = depth, .palette = std::move(palette)};
    recipe.layers = {{.name = "Layer 1"}};
    recipe.frames = {{{.layer = 0, .width = width, .height = height, .pixels = std::move(pixels)}}};
    return recipe;
}
