#pragma once
// The picture formats that sprites are exported to and imported from: one
// row each, which --format, export's file names and import's reading all
// take. A new format is its file (reader and writer side by side) and a row
// here; what the row can do is stated in it, and every user asks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game/indexed_image.h"
#include "formats/game/palette_bank_file.h"
#include "formats/read_picture.h"

// What a format can do beyond being written.
struct ImageFormatCan {
    bool read = false;          // import takes its files and sheets
    bool transparency = false;  // --transparent: one index made transparent
    bool scale = false;         // --scale: the picture enlarged
    bool asTheViewer = false;   // byte for byte the viewer's own dump files
    bool animate = false;       // animate writes its files: frames in turn, looping
};

struct ImageFormat {
    std::string_view name;                // as --format takes it: png
    std::string_view extension;           // with its dot: .png
    std::string_view alsoExtension = {};  // another its files are named with, read as the first: .ase
    std::string_view about;               // for --format's help: indexed, the game's colour numbers
    // How its files are known by their bytes: the signature every such file
    // begins with, or, for a format that has none, a test of what its header
    // must hold (one or the other, never both; a row leaves out the other).
    std::string_view signature = {};
    bool (*looksLikeOne)(std::span<const std::uint8_t> bytes) = nullptr;
    ImageFormatCan can;
    std::vector<std::uint8_t> (*write)(const IndexedImage& image, const PaletteRecord& palette,
                                       std::optional<int> transparentIndex) = nullptr;
    // The same file in another palette, cheaper than writing it again;
    // nothing when the format has no such shortcut.
    std::vector<std::uint8_t> (*repaint)(std::vector<std::uint8_t> file, const PaletteRecord& palette) = nullptr;
    // Given when can.read; throws FormatError with the reason when the bytes are not such a picture.
    Picture (*read)(std::span<const std::uint8_t> bytes) = nullptr;
    // Given when can.animate: equal-sized frames, each shown for delayMs.
    std::vector<std::uint8_t> (*writeFrames)(std::span<const IndexedImage> frames, const PaletteRecord& palette,
                                             std::optional<int> transparentIndex, int delayMs) = nullptr;
    // Given for a readable format whose files can hold several pictures (an
    // animation's frames): each frame whole, in order; throws as `read` does.
    std::vector<Picture> (*readFrames)(std::span<const std::uint8_t> bytes) = nullptr;
};

// In the order --format lists them; the first is the default.
std::span<const ImageFormat> imageFormats();

const ImageFormat& defaultImageFormat();

// The row of a --format name; nothing for another name.
const ImageFormat* imageFormatNamed(std::string_view name);

// The row of a file name's extension, in any case; nothing for another one.
const ImageFormat* imageFormatOfFile(std::string_view fileName);

// The names of the rows that can do a thing, for messages: "png or gif".
std::string imageFormatNamesThat(bool ImageFormatCan::*can);

// A picture's name in each format, for messages: "FILE.png, FILE.bmp, FILE.gif or FILE.ppm".
std::string imageFileNames();

// Whether the bytes are a file of the row: by its signature, else by its test.
bool isFileOf(const ImageFormat& format, std::span<const std::uint8_t> bytes);

// The picture in a file's bytes, known by its bytes, not its name: the row
// its name gives (`named`, or nothing when the name gives none) must be what
// the bytes are, and readable. A signature, where the bytes begin with one,
// says what they are before any format's test of a header does; a file named
// for a format without a signature, and beginning with none, is left to
// that format's reader. Throws FormatError, with the reason and, for a
// picture under another format's name, the name it should have: "a GIF file,
// not a PNG one; name it S043P3.gif".
Picture readPictureBytes(std::string_view fileName, const ImageFormat* named, std::span<const std::uint8_t> bytes);

// The same for a file of frames: an animation's, or the one picture of a
// format that holds one.
std::vector<Picture> readPictureFrames(std::string_view fileName, const ImageFormat* named,
                                       std::span<const std::uint8_t> bytes);
