#include "formats/image_formats.h"

#include <array>

#include "dos/rules/dos_names.h"
#include "formats/aseprite_read.h"
#include "formats/aseprite_write.h"
#include "formats/game/bmp_write.h"
#if MOK2_WITH_GIF
#include "formats/gif.h"
#endif
#include "formats/game/message_text.h"
#include "formats/game/ppm_write.h"
#include "formats/png_write.h"

namespace {

// The viewer's dump: a 4-bit BMP of the sprite's colour numbers.
std::vector<std::uint8_t> writeBmp(const IndexedImage& image, const PaletteRecord& palette, std::optional<int>) {
    // The unnamed third argument is the transparent index; it is ignored, in step with the bmp
    // row, which leaves can.transparency false.
    BmpHeader header;
    initBmpHeader(header);
    return bmpFileBytes(header, palette, image.width, image.height, image.pixels);
}

constexpr ImageFormat formats[] = {
    {.name = "png",
     .extension = ".png",
     .about = "indexed, the game's colour numbers",
     .signature = "\x89PNG\r\n\x1A\n",
     .can = {.read = true, .transparency = true, .scale = true},
     .write = indexedPngBytes,
     .repaint = withPngPalette,
     .read = readPng},
    {.name = "bmp",
     .extension = ".bmp",
     .about = "as the viewer",
     .signature = "BM",
     .can = {.read = true, .asTheViewer = true},
     .write = writeBmp,
     .read = readBmp},
#if MOK2_WITH_GIF
    {.name = "gif",
     .extension = ".gif",
     .about = "indexed, the game's colour numbers",
     .signature = "GIF8",
     .can = {.read = true, .transparency = true, .scale = true, .animate = true},
     .write = indexedGifBytes,
     .repaint = withGifPalette,
     .read = readGif,
     .writeFrames = animatedGifBytes,
     .readFrames = readGifFrames},
#endif
    {.name = "ppm",
     .extension = ".ppm",
     .about = "RGB, to look at; not read back",
     .signature = "P6",
     .can = {.scale = true},
     .write = indexedPpmBytes},
    // No signature at the start: its number follows the file's size.
    {.name = "aseprite",
     .extension = ".aseprite",
     .alsoExtension = ".ase",
     .about = "indexed, the game's colour numbers, as the pixel-art editor saves it",
     .looksLikeOne = looksLikeAseprite,
     .can = {.read = true, .transparency = true, .animate = true},
     .write = indexedAsepriteBytes,
     .read = readAseprite,
     .writeFrames = animatedAsepriteBytes,
     .readFrames = readAsepritePictures},
};

// Pictures that are no row of the table, known so that a file saved in one
// under a row's name is called what it is.
struct ForeignPicture {
    std::string_view kind;  // JPEG
    std::string_view signature;
};
constexpr ForeignPicture foreignPictures[] = {
    {"JPEG", "\xFF\xD8\xFF"}, {"TIFF", std::string_view("II*\0", 4)}, {"TIFF", std::string_view("MM\0*", 4)},
    {"GIMP XCF", "gimp xcf"},
#if !MOK2_WITH_GIF
    {"GIF", "GIF8"},
#endif
};

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::string_view(reinterpret_cast<const char*>(bytes.data()), signature.size()) == signature;
}

// Shorter than the signature and agreeing with it so far: a file cut short,
// which its format's reader names as such.
bool cutInsideSignature(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() < signature.size() &&
           signature.starts_with(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string upper(std::string_view name) { return asciiUpperCased(name); }

std::string readableFormats() {
    return "pictures are read from " + imageFormatNamesThat(&ImageFormatCan::read) + " files";
}

const ImageFormat& readableRow(const ImageFormat& format) {
    if (!format.can.read) {
        throw FormatError(upper(format.name) + " files are written, not read back; " + readableFormats());
    }
    return format;
}

std::string_view foreignKindOfBytes(std::span<const std::uint8_t> bytes) {
    for (const ForeignPicture& picture : foreignPictures) {
        if (startsWith(bytes, picture.signature)) {
            return picture.kind;
        }
    }
    return {};
}

// The row whose signature the bytes begin with; nothing for none.
const ImageFormat* rowBySignature(std::span<const std::uint8_t> bytes) {
    for (const ImageFormat& format : formats) {
        if (!format.signature.empty() && startsWith(bytes, format.signature)) {
            return &format;
        }
    }
    return nullptr;
}

// What the bytes are: the row of their signature; else, when they begin with
// no foreign picture's either, the first row without one whose test takes
// them; else nothing.
const ImageFormat* rowOfBytes(std::span<const std::uint8_t> bytes) {
    if (const ImageFormat* format = rowBySignature(bytes)) {
        return format;
    }
    if (!foreignKindOfBytes(bytes).empty()) {
        return nullptr;
    }
    for (const ImageFormat& format : formats) {
        if (format.looksLikeOne != nullptr && format.looksLikeOne(bytes)) {
            return &format;
        }
    }
    return nullptr;
}

// The bytes as the named row's reader should take them: the row's own
// file, or one cut short inside its signature (which the reader names as
// such), or, for a row without a signature, bytes that begin with no known
// signature at all (its reader says what is wrong with them).
bool forTheNamedReader(const ImageFormat& named, const ImageFormat* actual, std::span<const std::uint8_t> bytes) {
    if (actual == &named) {
        return true;
    }
    if (!named.signature.empty()) {
        return cutInsideSignature(bytes, named.signature);
    }
    return rowBySignature(bytes) == nullptr && foreignKindOfBytes(bytes).empty();
}

std::string renamed(std::string_view fileName, const ImageFormat& format) {
    // Without a dot, rfind gives npos and substr keeps the whole name, so "S043P3" becomes
    // "S043P3.gif" just as "S043P3.png" does.
    const std::size_t dot = fileName.rfind('.');
    return std::string(fileName.substr(0, dot)) + std::string(format.extension);
}

}  // namespace

std::span<const ImageFormat> imageFormats() { return formats; }

const ImageFormat& defaultImageFormat() { return formats[0]; }

const ImageFormat* imageFormatNamed(std::string_view name) {
    for (const ImageFormat& format : formats) {
        if (format.name == name) {
            return &format;
        }
    }
    return nullptr;
}

const ImageFormat* imageFormatOfFile(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? "" : fileName.substr(dot);
    for (const ImageFormat& format : formats) {
        if (sameNameIgnoringCase(extension, format.extension) ||
            (!format.alsoExtension.empty() && sameNameIgnoringCase(extension, format.alsoExtension))) {
            return &format;
        }
    }
    return nullptr;
}

std::string imageFormatNamesThat(bool ImageFormatCan::*can) {
    std::vector<std::string> names;
    for (const ImageFormat& format : formats) {
        // The caller picks the flag through a pointer to member, so one loop serves every
        // capability.
        if (format.can.*can) {
            names.emplace_back(format.name);
        }
    }
    return listInWords(names);
}

std::string imageFileNames() {
    std::vector<std::string> names;
    for (const ImageFormat& format : formats) {
        names.push_back("FILE" + std::string(format.extension));
    }
    return listInWords(names);
}

namespace {

// The row whose reader takes the bytes: the name's, which the bytes must be, or the bytes' own.
const ImageFormat& rowToRead(std::string_view fileName, const ImageFormat* named, std::span<const std::uint8_t> bytes) {
    const ImageFormat* actual = rowOfBytes(bytes);
    if (named != nullptr && forTheNamedReader(*named, actual, bytes)) {
        return readableRow(*named);
    }
    if (named == nullptr && actual != nullptr) {
        return readableRow(*actual);
    }
    const std::string kind = actual != nullptr ? upper(actual->name) : std::string(foreignKindOfBytes(bytes));
    const std::string wanted = named != nullptr ? upper(named->name) : std::string();
    if (kind.empty()) {
        throw FormatError(named != nullptr ? "not a " + wanted + " file, nor a picture of any kind known here"
                                           : "not a picture of any kind known here; " + readableFormats());
    }
    const std::string what = "a " + kind + " file" + (named != nullptr ? ", not a " + wanted + " one" : "");
    if (actual != nullptr && actual->can.read) {
        throw FormatError(what + "; name it " + renamed(fileName, *actual));
    }
    throw FormatError(what + "; " + readableFormats());
}

}  // namespace

bool isFileOf(const ImageFormat& format, std::span<const std::uint8_t> bytes) {
    return format.signature.empty() ? format.looksLikeOne(bytes) : startsWith(bytes, format.signature);
}

Picture readPictureBytes(std::string_view fileName, const ImageFormat* named, std::span<const std::uint8_t> bytes) {
    return rowToRead(fileName, named, bytes).read(bytes);
}

std::vector<Picture> readPictureFrames(std::string_view fileName, const ImageFormat* named,
                                       std::span<const std::uint8_t> bytes) {
    const ImageFormat& row = rowToRead(fileName, named, bytes);
    if (row.readFrames != nullptr) {
        return row.readFrames(bytes);
    }
    std::vector<Picture> one;
    one.push_back(row.read(bytes));
    return one;
}
