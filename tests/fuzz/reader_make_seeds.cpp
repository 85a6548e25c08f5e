// Writes the seed corpora of the toolkit's other readers, from the files the
// toolkit itself writes: atlases as `sheet` writes them and as other packers
// do, every palette file as `palettes` writes it, and indexed PNG as `export`
// writes it (plain, with a transparent index, enlarged, and with the chunks
// an editor adds), with hand-made PNG of the other colour types, and GIF as
// `export` writes it (plain, transparent, enlarged, and one of two frames),
// and names files as the names writer writes them.
// Usage: reader_make_seeds ATLAS_DIR PALETTE_DIR PNG_DIR GIF_DIR NAMES_DIR

#include <zlib.h>

#include <cstdio>
#include <string>

#include "formats/atlas_write.h"
#include "formats/game/indexed_image.h"
#include "formats/gif.h"
#include "formats/names_file.h"
#include "formats/palette_files.h"
#include "formats/png_write.h"
#include "fuzz/seed_file.h"
#include "sprites/catalogue.h"
#include "toolkit/commands/sheet_layout.h"
#include "toolkit/picture_fixtures.h"

namespace {

std::vector<std::uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int b = 0; b < 4; ++b) {
        out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * b)));
    }
}

// The PNG with the ancillary chunks an editor adds (a text note, a
// compressed one, a pixel size) after its header, which ends at byte 33.
std::vector<std::uint8_t> asAnEditorSavesIt(const std::vector<std::uint8_t>& png) {
    const struct {
        const char* type;
        std::vector<std::uint8_t> data;
    } chunks[] = {
        {"tEXt", textBytes(std::string("Software") + '\0' + "an editor")},
        {"zTXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0, 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {"pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}},
    };
    std::vector<std::uint8_t> out(png.begin(), png.begin() + 33);
    for (const auto& chunk : chunks) {
        const std::size_t typeAt = out.size() + 4;
        put32(out, static_cast<std::uint32_t>(chunk.data.size()));
        out.insert(out.end(), chunk.type, chunk.type + 4);
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(chunk.data.size() + 4))));
    }
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

PaletteRecord seedPalette(int number) {
    PaletteRecord palette;
    for (int e = 0; e < paletteColourCount; ++e) {
        palette.entries[std::size_t(e)] = {std::uint8_t(e * 16 + number), std::uint8_t(255 - e * 8),
                                           std::uint8_t(e * 5 * number), 0};
    }
    return palette;
}

bool writeAtlases(const std::string& folder) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const struct {
        const char* name;
        std::vector<int> sprites;
        int width;
        int padding;
        std::optional<int> transparentIndex;
    } sheets[] = {
        {"first-ten.json", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 512, 1, std::nullopt},
        {"some-narrow.json", {40, 41, 42, 43, 44, 271, 438}, 128, 0, 0},
    };
    for (const auto& sheet : sheets) {
        const SheetLayout layout = layOutSheet(catalogue, sheet.sprites, sheet.width, sheet.padding);
        const AtlasMeta meta{"sheet.png", 3, sheet.transparentIndex, {}};
        if (!writeSeed(folder + "/" + sheet.name,
                       textBytes(atlasJson(layout.frames, {layout.width, layout.height}, meta).dump(1) + "\n"))) {
            return false;
        }
    }
    // The array form other packers write, with a trimmed frame, a turned one and an alias.
    const std::string packed = R"({"frames": [
 {"filename": "edit/S000P3.png", "frame": {"x": 0, "y": 37, "w": 36, "h": 34}, "rotated": true, "trimmed": true,
  "spriteSourceSize": {"x": 2, "y": 2, "w": 36, "h": 34}, "sourceSize": {"w": 40, "h": 36}, "pivot": {"x": 0.5, "y": 0.5}},
 {"filename": "edit/S004P3", "frame": {"x": 0, "y": 0, "w": 32, "h": 37}, "rotated": false, "trimmed": false,
  "spriteSourceSize": {"x": 0, "y": 0, "w": 32, "h": 37}, "sourceSize": {"w": 32, "h": 37}, "duration": 100},
 {"filename": "copy/S004P3 0.png", "frame": {"x": 0, "y": 0, "w": 32, "h": 37}}],
 "meta": {"image": "packed.png", "size": {"w": 54, "h": 141}, "scale": 1, "transparentIndex": 0,
  "frameTags": [], "layers": [{"name": "Layer 1", "opacity": 255}]}}
)";
    // spritesmith's json_array template: the rectangle on the frame, the sheet repeated on each.
    const std::string smith = R"([
 {"name": "S000P3", "source_image": "edit/S000P3.png", "x": 0, "y": 0, "width": 40, "height": 36,
  "image": "smith.png", "escaped_image": "smith.png", "total_width": 74, "total_height": 37, "offset_x": 0,
  "offset_y": 0, "px": {"x": "0px", "y": "0px", "width": "40px", "height": "36px"}},
 {"name": "S005P3", "source_image": "edit/S005P3.png", "x": 42, "y": 0, "width": 32, "height": 37,
  "image": "smith.png", "escaped_image": "smith.png", "total_width": 74, "total_height": 37, "offset_x": -42,
  "offset_y": 0, "px": {"x": "42px", "y": "0px", "width": "32px", "height": "37px"}}]
)";
    return writeSeed(folder + "/packed-array.json", textBytes(packed)) &&
           writeSeed(folder + "/smith-array.json", textBytes(smith));
}

bool writePalettes(const std::string& folder) {
    for (const PaletteFileFormat& format : paletteFileFormats()) {
        for (const int number : {0, 7}) {
            if (!writeSeed(folder + "/" + paletteFileName(number, format), format.write(seedPalette(number), number))) {
                return false;
            }
        }
    }
    return true;
}

bool writePngs(const std::string& folder) {
    IndexedImage sprite = blankImage(9, 5, 0);
    for (std::size_t i = 0; i < sprite.pixels.size(); ++i) {
        sprite.pixels[i] = static_cast<std::uint8_t>(i * 7 % paletteColourCount);
    }
    const struct {
        const char* name;
        IndexedImage image;
        std::optional<int> transparentIndex;
    } exports[] = {
        {"export.png", sprite, std::nullopt},
        {"export-transparent.png", sprite, 0},
        {"export-scale-3.png", enlargedImage(sprite, 3), std::nullopt},
    };
    for (const auto& file : exports) {
        if (!writeSeed(folder + "/" + file.name, indexedPngBytes(file.image, seedPalette(3), file.transparentIndex))) {
            return false;
        }
    }
    if (!writeSeed(folder + "/export-edited.png", asAnEditorSavesIt(indexedPngBytes(sprite, seedPalette(3), 0)))) {
        return false;
    }
    // Editors save other kinds: grey, RGB, grey with alpha, RGBA, 16-bit, interlaced.
    const struct {
        int colourType;
        int bitDepth;
        bool interlaced;
    } kinds[] = {{0, 1, false}, {0, 8, true}, {2, 8, false}, {2, 16, false}, {4, 8, false}, {6, 8, true}};
    for (const auto& kind : kinds) {
        const int channels = kind.colourType == 2 ? 3 : kind.colourType == 4 ? 2 : kind.colourType == 6 ? 4 : 1;
        PngRecipe recipe{5, 3, kind.colourType, kind.bitDepth, kind.interlaced, {}, {}, {}};
        const int top = kind.bitDepth == 16 ? 65535 : (1 << kind.bitDepth) - 1;
        for (int i = 0; i < 5 * 3 * channels; ++i) {
            recipe.samples.push_back(static_cast<std::uint16_t>(i * 37 % (top + 1)));
        }
        const std::string name = "type" + std::to_string(kind.colourType) + "-" + std::to_string(kind.bitDepth) +
                                 (kind.interlaced ? "-interlaced" : "") + ".png";
        if (!writeSeed(folder + "/" + name, makePng(recipe))) {
            return false;
        }
    }
    return true;
}

bool writeGifs(const std::string& folder) {
    IndexedImage sprite = blankImage(9, 5, 0);
    for (std::size_t i = 0; i < sprite.pixels.size(); ++i) {
        sprite.pixels[i] = static_cast<std::uint8_t>(i * 7 % paletteColourCount);
    }
    const std::vector<std::uint8_t> plain = indexedGifBytes(sprite, seedPalette(3), std::nullopt);
    // The image record again before the trailer: a second frame.
    constexpr std::size_t afterColourTable = 13 + 48;
    std::vector<std::uint8_t> twoFrames(plain.begin(), plain.end() - 1);
    twoFrames.insert(twoFrames.end(), plain.begin() + afterColourTable, plain.end());
    return writeSeed(folder + "/export.gif", plain) &&
           writeSeed(folder + "/export-transparent.gif", indexedGifBytes(sprite, seedPalette(3), 0)) &&
           writeSeed(folder + "/export-scale-3.gif",
                     indexedGifBytes(enlargedImage(sprite, 3), seedPalette(3), std::nullopt)) &&
           writeSeed(folder + "/two-frames.gif", twoFrames);
}

// A run named and tagged, a sprite named alone, tags that overlap; and the
// same with a comment, CR LF line ends and a byte order mark, as editors save it.
bool writeNamesFiles(const std::string& folder) {
    const SpriteNames names{{{{120, 127}, "knight-walk", {"knight", "walk"}, 1},
                             {{128, 128}, "knight-fall", {"knight"}, 2},
                             {{0, 459}, "", {"all"}, 3},
                             {{200, 215}, "", {"fire", "walk"}, 4}}};
    const std::string text = namesText(names);
    std::string edited = "\xEF\xBB\xBF# the knight\r\n";
    for (const char c : text) {
        edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return writeSeed(folder + "/names.txt", textBytes(text)) && writeSeed(folder + "/edited.txt", textBytes(edited));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: reader_make_seeds ATLAS_DIR PALETTE_DIR PNG_DIR GIF_DIR NAMES_DIR\n", stderr);
        return 2;
    }
    return writeAtlases(argv[1]) && writePalettes(argv[2]) && writePngs(argv[3]) && writeGifs(argv[4]) &&
                   writeNamesFiles(argv[5])
               ? 0
               : 1;
}
