// Writes the seed corpora of the toolkit's readers, from the files the
// toolkit itself writes: atlases as `sheet` writes them and as other packers
// do, every palette file as `palettes` writes it, a picture in every readable
// row of the image-format table as `export` writes it (plain, with a
// transparent index, enlarged, as the row can), and names files as the names
// writer writes them; with pictures other programs save, made by hand: PNG
// of every colour type and with an editor's chunks, a GIF of two frames, BMP
// of every depth and row order.
// Usage: reader_make_seeds ATLAS_DIR PALETTE_DIR IMAGE_DIR NAMES_DIR

#include <cstdio>
#include <string>

#include "formats/atlas_write.h"
#include "formats/game/indexed_image.h"
#include "formats/gif.h"
#include "formats/image_formats.h"
#include "formats/names_file.h"
#include "formats/palette_files.h"
#include "formats/png_write.h"
#include "formats/tileset_write.h"
#include "fuzz/seed_file.h"
#include "sprites/catalogue.h"
#include "toolkit/commands/sheet_layout.h"
#include "toolkit/picture_fixtures.h"

namespace {

std::vector<std::uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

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
    // A Tiled tileset as sheet --grid --tileset writes it, read by its own reader.
    TilesetMeta tileset{.name = "grid",
                        .image = "grid.png",
                        .imageWidth = 122,
                        .imageHeight = 75,
                        .tileWidth = 40,
                        .tileHeight = 37,
                        .spacing = 1,
                        .columns = 3,
                        .sprites = {0, 1, 2, 3, 4, 5},
                        .palette = 3,
                        .transparentIndex = 0,
                        .align = CellAlign::centre};
    return writeSeed(folder + "/packed-array.json", textBytes(packed)) &&
           writeSeed(folder + "/smith-array.json", textBytes(smith)) &&
           writeSeed(folder + "/grid.tsx", textBytes(tilesetXml(tileset)));
}

bool writePalettes(const std::string& folder) {
    for (const PaletteFileFormat& format : paletteFileFormats()) {
        for (const int number : {0, 7}) {
            if (!writeSeed(folder + "/" + paletteFileName(number, format),
                           format.write(patternPalette(number), number))) {
                return false;
            }
        }
    }
    return true;
}

// What export writes, through every row that reads, with the options the row takes.
bool writeExports(const std::string& folder) {
    const IndexedImage sprite = patternImage(9, 5);
    for (const ImageFormat& format : imageFormats()) {
        // A row that only reads gives its seeds by hand, below.
        if (!format.can.read || format.write == nullptr) {
            continue;
        }
        const std::string extension(format.extension);
        if (!writeSeed(folder + "/export" + extension, format.write(sprite, patternPalette(3), std::nullopt)) ||
            (format.can.transparency &&
             !writeSeed(folder + "/export-transparent" + extension, format.write(sprite, patternPalette(3), 0))) ||
            (format.can.scale && !writeSeed(folder + "/export-scale-3" + extension,
                                            format.write(enlargedImage(sprite, 3), patternPalette(3), std::nullopt)))) {
            return false;
        }
    }
    return true;
}

// Editors save PNG of other kinds: grey, RGB, grey with alpha, RGBA, 16-bit,
// interlaced; and add chunks of their own (a text note, a compressed one, a
// pixel size) after the header.
bool writeEditorsPngs(const std::string& folder) {
    const std::vector<PngChunk> editorsChunks = {
        {"tEXt", textBytes(std::string("Software") + '\0' + "an editor")},
        {"zTXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0, 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {"pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}},
    };
    if (!writeSeed(folder + "/export-edited.png",
                   withPngChunks(indexedPngBytes(patternImage(9, 5), patternPalette(3), 0), editorsChunks))) {
        return false;
    }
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

// A GIF of two frames: the image record again before the trailer.
bool writeAnimatedGif(const std::string& folder) {
    const std::vector<std::uint8_t> plain = indexedGifBytes(patternImage(9, 5), patternPalette(3), std::nullopt);
    constexpr std::size_t afterColourTable = 13 + 48;
    std::vector<std::uint8_t> twoFrames(plain.begin(), plain.end() - 1);
    twoFrames.insert(twoFrames.end(), plain.begin() + afterColourTable, plain.end());
    return writeSeed(folder + "/two-frames.gif", twoFrames);
}

BmpRecipe bmpSeedRecipe(int bits, bool topDown) {
    BmpRecipe recipe;
    recipe.width = 5;
    recipe.height = 3;
    recipe.bitsPerPixel = bits;
    recipe.topDown = topDown;
    const std::uint32_t entries = bits <= 8 ? 1u << bits : 0;
    for (std::uint32_t e = 0; e < entries; ++e) {
        recipe.colourTable.push_back(e * 0x030507);
    }
    for (std::uint32_t i = 0; i < 15; ++i) {
        recipe.values.push_back(entries ? i % entries : 0x80000000u + i * 0x112233);
    }
    return recipe;
}

// A BMP of each depth and row order, and 32-bit ones with colour masks.
bool writeOtherBmps(const std::string& folder) {
    for (const int bits : {1, 4, 8, 24, 32}) {
        for (const bool topDown : {false, true}) {
            const std::string name = std::to_string(bits) + (topDown ? "-top-down" : "-bottom-up") + ".bmp";
            if (!writeSeed(folder + "/" + name, makeBmp(bmpSeedRecipe(bits, topDown)))) {
                return false;
            }
        }
    }
    for (const std::uint32_t headerBytes : {40u, 124u}) {
        BmpRecipe recipe = bmpSeedRecipe(32, false);
        recipe.compression = 3;
        recipe.headerBytes = headerBytes;
        recipe.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        recipe.masks.resize(headerBytes == 40 ? 3 : 4);
        if (!writeSeed(folder + "/32-masks-" + std::to_string(headerBytes) + ".bmp", makeBmp(recipe))) {
            return false;
        }
    }
    return true;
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
    if (argc != 5) {
        std::fputs("usage: reader_make_seeds ATLAS_DIR PALETTE_DIR IMAGE_DIR NAMES_DIR\n", stderr);
        return 2;
    }
    const std::string images = argv[3];
    return writeAtlases(argv[1]) && writePalettes(argv[2]) && writeExports(images) && writeEditorsPngs(images) &&
                   writeAnimatedGif(images) && writeOtherBmps(images) && writeNamesFiles(argv[4])
               ? 0
               : 1;
}
