/*
 * Turns a 16-colour indexed picture into GIF bytes, and GIF bytes into a picture, leaving the
 * packing and parsing to giflib. giflib reaches memory through callbacks: one appends to the
 * vector that indexedGifBytes returns, the other walks a GifSource over the caller's bytes. In
 * both directions its calls must follow the order of the blocks in the file: screen, control
 * extension, frame. Its error codes end up as FormatError with a reason. Repainting makes no
 * giflib call; it overwrites the colour table at its fixed place in finished bytes.
 */
#include "formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "formats/format_error.h"

namespace {

constexpr int colourBits = 4;  // 16 colours
constexpr int noBackground = 0;
// The logical screen descriptor's packed byte, and the global colour table after it.
constexpr std::size_t screenFlagsAt = 10;
// The signature and version take 6 bytes and the screen descriptor 7, so the table starts at byte
// 13.
constexpr std::size_t colourTableAt = 13;
constexpr std::uint8_t globalTableFlag = 0x80;
constexpr std::uint8_t tableSizeBits = 0x07;
constexpr std::uint8_t sixteenColourTable = colourBits - 1;  // 2^(n + 1) entries
constexpr std::uint8_t transparentFlag = 0x01;               // in the graphic control extension
constexpr std::size_t controlBlockBytes = 4;                 // flags, delay (2 bytes), transparent index
constexpr std::uint8_t opaque = 255;
constexpr std::uint8_t clear = 0;

// giflib's words for an error; it has none for a failure it gave no code
// (a frame's descriptor cut short leaves the code at 0).
std::string giflibReason(int error) {
    const char* reason = GifErrorString(error);
    return reason != nullptr ? reason : "the file is damaged";
}

// ---- writing ----

int appendToBytes(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the vector whose address was given to EGifOpen. Returning the full length tells
    // giflib that everything was written.
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
}

[[noreturn]] void cannotWrite(int error) { throw FormatError("cannot write the GIF file: " + giflibReason(error)); }

std::array<GifColorType, paletteColourCount> tableColours(const PaletteRecord& palette) {
    std::array<GifColorType, paletteColourCount> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Copied field by field, because the palette record keeps its colours in a byte order of
        // its own. Both writing and repainting take their table from here, so the two agree.
        const PaletteEntry& entry = palette.entries[i];
        colours[i] = GifColorType{entry.red, entry.green, entry.blue};
    }
    return colours;
}

// Every giflib call of one file; false, with giflib's error, at the first that fails.
bool putGif(GifFileType* gif, const IndexedImage& image, const PaletteRecord& palette,
            std::optional<int> transparentIndex) {
    std::array<GifColorType, paletteColourCount> colours = tableColours(palette);
    ColorMapObject* table = GifMakeMapObject(paletteColourCount, colours.data());
    if (table == nullptr) {
        // The failed call gives only a null pointer, so the code is set by hand for
        // indexedGifBytes to find in gif->Error.
        gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
        return false;
    }
    // The screen descriptor copies the table.
    const int screen = EGifPutScreenDesc(gif, image.width, image.height, colourBits, noBackground, table);
    // Freed before the result is looked at, so that the failure path does not leak it.
    GifFreeMapObject(table);
    if (screen == GIF_ERROR) {
        return false;
    }
    if (transparentIndex) {
        // The flags, a delay of 0 in two bytes, then the index. The extension applies to the frame
        // after it, so it must be written before the image descriptor.
        GifByteType control[controlBlockBytes] = {transparentFlag, 0, 0, static_cast<GifByteType>(*transparentIndex)};
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, controlBlockBytes, control) == GIF_ERROR) {
            return false;
        }
    }
    // Not interlaced, and with no table of its own, so the frame uses the global one; that is why
    // replacing the global table is enough to repaint the picture.
    if (EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_ERROR) {
        return false;
    }
    // giflib takes each row as writable memory.
    std::vector<GifPixelType> row(static_cast<std::size_t>(image.width));
    for (int y = 0; y < image.height; ++y) {
        const auto from = image.pixels.begin() + std::ptrdiff_t(y) * image.width;
        std::copy(from, from + image.width, row.begin());
        if (EGifPutLine(gif, row.data(), image.width) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

// ---- reading ----

struct GifSource {
    std::span<const std::uint8_t> bytes;
    // Never goes past bytes.size(), or the subtraction in readFromMemory would wrap to a huge
    // count.
    std::size_t position = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    // Near the end giflib gets fewer bytes than it asked for: with 3 left and 10 wanted it gets 3,
    // and after that 0. The short count is how it learns that the data has run out.
    const std::size_t taken = std::min(source->bytes.size() - source->position, static_cast<std::size_t>(count));
    // An empty file has no data to copy from at all.
    if (taken > 0) {
        std::memcpy(out, source->bytes.data() + source->position, taken);
    }
    source->position += taken;
    return static_cast<int>(taken);
}

// Lets the smart pointer close the file on every way out of readGif, exceptions included. An error
// from closing is dropped: by then the picture is complete or another error is on its way.
struct CloseGif {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifReader = std::unique_ptr<GifFileType, CloseGif>;

[[noreturn]] void unreadable(const std::string& reason) { throw FormatError("not a readable GIF file: " + reason); }

[[noreturn]] void giflibFailed(const GifFileType* gif) { unreadable(giflibReason(gif->Error)); }

// The transparent index a graphic control extension gives, if it gives one;
// the extension's other blocks, and every other extension, are passed over.
std::optional<int> readExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        giflibFailed(gif);
    }
    std::optional<int> transparent;
    // block[0] is the length of the data after it, so the flags are at 1, the delay at 2 and 3 and
    // the index at 4. A block of fewer than four bytes is not searched for an index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= controlBlockBytes &&
        (block[1] & transparentFlag) != 0) {
        transparent = block[4];
    }
    // The rest of the extension has to be read up to the null that ends it, or the next record
    // would be looked for in the middle of this one.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            giflibFailed(gif);
        }
    }
    return transparent;
}

// Interlaced rows come in four passes: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            rows.push_back(y);
        }
        return rows;
    }
    // The list gives, for each row as it comes from the file, its place in the frame: a height of
    // 10 yields 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. A pass that starts beyond a small frame adds
    // nothing.
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) {
            rows.push_back(y);
        }
    }
    return rows;
}

// The frame's pixels onto the screen's colour numbers, the screen first in
// its background colour as a GIF decoder paints it.
void readFrame(GifFileType* gif, std::vector<std::uint8_t>& indices) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
        giflibFailed(gif);
    }
    const GifImageDesc& frame = gif->Image;
    // A frame may be smaller than the screen but must lie wholly on it, because the rows below are
    // copied to positions worked out from these numbers with no further check.
    if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0 ||
        frame.Left + frame.Width > gif->SWidth || frame.Top + frame.Height > gif->SHeight) {
        unreadable("the first frame, " + std::to_string(frame.Width) + " × " + std::to_string(frame.Height) + " at " +
                   std::to_string(frame.Left) + ", " + std::to_string(frame.Top) + ", lies outside the " +
                   std::to_string(gif->SWidth) + " × " + std::to_string(gif->SHeight) + " screen");
    }
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.Width));
    for (const int y : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, row.data(), frame.Width) == GIF_ERROR) {
            giflibFailed(gif);
        }
        // On a screen 100 wide, row 2 of a frame at left 5, top 3 starts at (3 + 2) * 100 + 5 =
        // 505.
        const std::size_t at = std::size_t(frame.Top + y) * std::size_t(gif->SWidth) + std::size_t(frame.Left);
        std::copy(row.begin(), row.end(), indices.begin() + std::ptrdiff_t(at));
    }
}

Picture pictureOf(const GifFileType* gif, const ColorMapObject* table, std::optional<int> transparent,
                  std::vector<std::uint8_t> indices) {
    Picture picture;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    for (int i = 0; i < table->ColorCount; ++i) {
        const GifColorType& c = table->Colors[i];
        // An empty optional equals no index, so without a transparent index the whole table is
        // opaque. The transparent entry keeps its red, green and blue.
        picture.fileColours.push_back({c.Red, c.Green, c.Blue, transparent == i ? clear : opaque});
    }
    picture.pixels.reserve(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::uint8_t index = indices[i];
        // This also covers the pixels no frame painted: a background number of 20 with a 16-colour
        // table fails only if the frame leaves some of the screen bare.
        if (index >= picture.fileColours.size()) {
            const std::size_t width = std::size_t(picture.width);
            throw FormatError("pixel x " + std::to_string(i % width) + ", y " + std::to_string(i / width) +
                              " uses palette entry " + std::to_string(index) + " of a palette of " +
                              std::to_string(picture.fileColours.size()));
        }
        picture.pixels.push_back(picture.fileColours[index]);
    }
    // Moved only after the loop above has finished reading it.
    picture.indices = std::move(indices);
    return picture;
}

}  // namespace

std::vector<std::uint8_t> indexedGifBytes(const IndexedImage& image, const PaletteRecord& palette,
                                          std::optional<int> transparentIndex) {
    std::vector<std::uint8_t> bytes;
    int error = 0;
    // giflib keeps the address of bytes and writes to it until the file is closed, so the vector
    // is not ready to return before that.
    GifFileType* gif = EGifOpen(&bytes, appendToBytes, &error);
    if (gif == nullptr) {
        cannotWrite(error);
    }
    // Must come before putGif, as the version is part of the signature written with the screen
    // descriptor.
    EGifSetGifVersion(gif, transparentIndex.has_value());
    const bool written = putGif(gif, image, palette, transparentIndex);
    // Saved now because gif is gone after the close; this is the code to report when putGif was
    // what failed.
    const int failure = gif->Error;
    // Closing writes the trailer and frees the file, whether or not all went well.
    if (EGifCloseFile(gif, &error) == GIF_ERROR || !written) {
        cannotWrite(written ? error : failure);
    }
    return bytes;
}

std::vector<std::uint8_t> withGifPalette(std::vector<std::uint8_t> gif, const PaletteRecord& palette) {
    const std::size_t tableBytes = 3 * std::size_t{paletteColourCount};
    // The length is tested first, so the flags byte is read only if it exists: 13 + 48 = 61 bytes
    // at least. Size bits of 3 mean 2^(3 + 1) = 16 entries, exactly what the loop below
    // overwrites.
    if (gif.size() < colourTableAt + tableBytes || (gif[screenFlagsAt] & globalTableFlag) == 0 ||
        (gif[screenFlagsAt] & tableSizeBits) != sixteenColourTable) {
        throw FormatError("not a GIF file with a 16-colour table to repaint");
    }
    std::size_t at = colourTableAt;
    for (const GifColorType& colour : tableColours(palette)) {
        gif[at++] = colour.Red;
        gif[at++] = colour.Green;
        gif[at++] = colour.Blue;
    }
    return gif;
}

Picture readGif(std::span<const std::uint8_t> bytes) {
    // Declared before gif so that it is destroyed after it, as giflib holds its address.
    GifSource source{bytes};
    int error = 0;
    const GifReader gif(DGifOpen(&source, readFromMemory, &error));
    if (!gif) {
        unreadable(giflibReason(error));
    }
    if (gif->SWidth <= 0 || gif->SHeight <= 0 ||
        std::uint64_t(gif->SWidth) * std::uint64_t(gif->SHeight) > maxPicturePixels) {
        unreadable("a screen of " + std::to_string(gif->SWidth) + " × " + std::to_string(gif->SHeight) +
                   (gif->SWidth <= 0 || gif->SHeight <= 0 ? " holds no pixel" : " is too large"));
    }
    // Starts as all background, so that pixels outside the frame have a colour number too. The
    // size check has to come first, since the memory is taken here.
    std::vector<std::uint8_t> indices(std::size_t(gif->SWidth) * std::size_t(gif->SHeight),
                                      static_cast<std::uint8_t>(gif->SBackGroundColor));
    std::optional<int> transparent;
    bool framed = false;
    // Goes on past the first frame to the terminator, which is how a second frame is noticed.
    for (GifRecordType record = UNDEFINED_RECORD_TYPE; record != TERMINATE_RECORD_TYPE;) {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            giflibFailed(gif.get());
        }
        if (record == EXTENSION_RECORD_TYPE) {
            const std::optional<int> given = readExtension(gif.get());
            // Only the extension before the first frame is that frame's.
            if (!framed && given) {
                // If several extensions before the frame give an index, the last one counts.
                transparent = given;
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (framed) {
                throw FormatError("a GIF of several frames (an animation); a sprite is one picture: save one frame");
            }
            readFrame(gif.get(), indices);
            framed = true;
        }
    }
    if (!framed) {
        unreadable("it holds no frame");
    }
    // The frame's own table goes before the global one, and then also colours the screen around
    // the frame. Both belong to gif, so pictureOf copies the colours while it is still open.
    const ColorMapObject* table = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    if (table == nullptr) {
        unreadable("no colour table");
    }
    return pictureOf(gif.get(), table, transparent, std::move(indices));
}
