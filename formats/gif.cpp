#include "formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "formats/format_error.h"
#include "formats/game/message_text.h"

namespace {

constexpr int colourBits = 4;  // 16 colours
constexpr int noBackground = 0;
// The logical screen descriptor's packed byte, and the global colour table after it.
constexpr std::size_t screenFlagsAt = 10;
constexpr std::size_t colourTableAt = 13;
constexpr std::uint8_t globalTableFlag = 0x80;
constexpr std::uint8_t tableSizeBits = 0x07;
constexpr std::uint8_t sixteenColourTable = colourBits - 1;  // 2^(n + 1) entries
constexpr std::uint8_t transparentFlag = 0x01;               // in the graphic control extension
constexpr int disposalShift = 2;                             // the flags' bits 2-4 say how a frame is disposed of
constexpr int disposalBits = 0x07;
constexpr std::size_t controlBlockBytes = 4;  // flags, delay (2 bytes), transparent index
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

// The logical screen with the palette as its global colour table.
bool putScreen(GifFileType* gif, int width, int height, const PaletteRecord& palette) {
    std::array<GifColorType, paletteColourCount> colours = tableColours(palette);
    ColorMapObject* table = GifMakeMapObject(paletteColourCount, colours.data());
    if (table == nullptr) {
        gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
        return false;
    }
    // The screen descriptor copies the table.
    const int screen = EGifPutScreenDesc(gif, width, height, colourBits, noBackground, table);
    GifFreeMapObject(table);
    return screen != GIF_ERROR;
}

bool putControl(GifFileType* gif, const GraphicsControlBlock& control) {
    GifByteType block[controlBlockBytes];
    EGifGCBToExtension(&control, block);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, controlBlockBytes, block) != GIF_ERROR;
}

// The application extension by which readers loop an animation: 0 times is forever.
bool putLoopForever(GifFileType* gif) {
    static constexpr char application[] = "NETSCAPE2.0";
    const GifByteType loop[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof application - 1, application) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_ERROR && EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

bool putFrame(GifFileType* gif, const IndexedImage& image) {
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

GraphicsControlBlock controlOf(std::optional<int> transparentIndex, int disposal, int delayCs) {
    GraphicsControlBlock control{};
    control.DisposalMode = disposal;
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    control.TransparentColor = transparentIndex ? *transparentIndex : NO_TRANSPARENT_COLOR;
    return control;
}

// Every giflib call of one picture; false, with giflib's error, at the first that fails.
bool putGif(GifFileType* gif, const IndexedImage& image, const PaletteRecord& palette,
            std::optional<int> transparentIndex) {
    return putScreen(gif, image.width, image.height, palette) &&
           (!transparentIndex || putControl(gif, controlOf(transparentIndex, DISPOSAL_UNSPECIFIED, 0))) &&
           putFrame(gif, image);
}

// Each frame is drawn on a cleared screen, so that a transparent pixel shows
// nothing of the frame before.
bool putAnimation(GifFileType* gif, std::span<const IndexedImage> frames, const PaletteRecord& palette,
                  std::optional<int> transparentIndex, int delayCs) {
    if (!putScreen(gif, frames.front().width, frames.front().height, palette) || !putLoopForever(gif)) {
        return false;
    }
    for (const IndexedImage& frame : frames) {
        if (!putControl(gif, controlOf(transparentIndex, DISPOSE_BACKGROUND, delayCs)) || !putFrame(gif, frame)) {
            return false;
        }
    }
    return true;
}

// The file that `put` makes: closing writes the trailer and frees the file,
// whether or not all went well.
template <typename Put>
std::vector<std::uint8_t> gifBytes(bool needs89a, Put put) {
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendToBytes, &error);
    if (gif == nullptr) {
        cannotWrite(error);
    }
    EGifSetGifVersion(gif, needs89a);
    const bool written = put(gif);
    const int failure = gif->Error;
    if (EGifCloseFile(gif, &error) == GIF_ERROR || !written) {
        cannotWrite(written ? error : failure);
    }
    return bytes;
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

// What a graphic control extension says of the frame after it.
struct FrameControl {
    int disposal = DISPOSAL_UNSPECIFIED;
    std::optional<int> transparent;
};

// The control a graphic control extension gives, if the extension is one;
// its other blocks, and every other extension, are passed over.
std::optional<FrameControl> readExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        giflibFailed(gif);
    }
    std::optional<FrameControl> control;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= controlBlockBytes) {
        control = FrameControl{(block[1] >> disposalShift) & disposalBits, std::nullopt};
        if ((block[1] & transparentFlag) != 0) {
            control->transparent = block[4];
        }
    }
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            giflibFailed(gif);
        }
    }
    return control;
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

// A screen cell no frame has drawn on, or one a frame's disposal cleared.
constexpr std::int16_t clearCell = -1;
constexpr std::size_t colourNumbers = 256;

// The logical screen as the frames are drawn on it, one after another.
struct GifScreen {
    int width = 0;
    int height = 0;
    std::vector<std::int16_t> cells;  // a colour number, or clearCell
    std::vector<Colour> colours;      // what each drawn cell shows
};

// What decides whether the frames can keep their colour numbers.
struct FrameFacts {
    std::vector<Colour> table;       // the first frame's colour table
    std::optional<int> transparent;  // the first transparent index given
    bool oneTable = true;
    bool oneTransparent = true;
    std::vector<bool> drawn = std::vector<bool>(colourNumbers, false);  // numbers drawn as colours
};

std::vector<Colour> coloursOf(const ColorMapObject* table) {
    std::vector<Colour> colours;
    for (int i = 0; i < table->ColorCount; ++i) {
        const GifColorType& c = table->Colors[i];
        colours.push_back({c.Red, c.Green, c.Blue, opaque});
    }
    return colours;
}

[[noreturn]] void entryPastTable(std::size_t at, int width, int number, std::size_t tableSize) {
    const std::size_t w = std::size_t(width);
    throw FormatError("pixel x " + std::to_string(at % w) + ", y " + std::to_string(at / w) + " uses palette entry " +
                      std::to_string(number) + " of a palette of " + std::to_string(tableSize));
}

// The next frame drawn on the screen, its transparent pixels leaving what lies beneath.
void drawFrame(GifFileType* gif, int number, const FrameControl& control, GifScreen& screen, FrameFacts& facts) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
        giflibFailed(gif);
    }
    const GifImageDesc& frame = gif->Image;
    if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0 ||
        frame.Left + frame.Width > gif->SWidth || frame.Top + frame.Height > gif->SHeight) {
        unreadable("frame " + std::to_string(number) + ", " + sizeText(frame.Width, frame.Height) + " at " +
                   std::to_string(frame.Left) + ", " + std::to_string(frame.Top) + ", lies outside the " +
                   sizeText(gif->SWidth, gif->SHeight) + " screen");
    }
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr) {
        unreadable("no colour table");
    }
    const std::vector<Colour> table = coloursOf(map);
    if (number == 1) {
        facts.table = table;
        facts.transparent = control.transparent;
    } else {
        facts.oneTable = facts.oneTable && table == facts.table;
        facts.oneTransparent = facts.oneTransparent && control.transparent == facts.transparent;
        facts.transparent = facts.transparent ? facts.transparent : control.transparent;
    }
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.Width));
    for (const int y : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, row.data(), frame.Width) == GIF_ERROR) {
            giflibFailed(gif);
        }
        const std::size_t at = std::size_t(frame.Top + y) * std::size_t(screen.width) + std::size_t(frame.Left);
        for (std::size_t x = 0; x < row.size(); ++x) {
            const int colour = row[x];
            if (colour == control.transparent) {
                continue;
            }
            if (std::size_t(colour) >= table.size()) {
                entryPastTable(at + x, screen.width, colour, table.size());
            }
            screen.cells[at + x] = static_cast<std::int16_t>(colour);
            screen.colours[at + x] = table[std::size_t(colour)];
            facts.drawn[std::size_t(colour)] = true;
        }
    }
}

// After a frame is shown: its rectangle cleared, or the screen as before it.
void dispose(const GifFileType* gif, int disposal, GifScreen& screen, const GifScreen& before) {
    if (disposal == DISPOSE_PREVIOUS) {
        screen = before;
    } else if (disposal == DISPOSE_BACKGROUND) {
        const GifImageDesc& frame = gif->Image;
        for (int y = frame.Top; y < frame.Top + frame.Height; ++y) {
            const auto from = screen.cells.begin() + std::ptrdiff_t(y) * screen.width + frame.Left;
            std::fill(from, from + frame.Width, clearCell);
        }
    }
}

// The screen as a frame left it, as a picture: clear cells transparent in a
// file with a transparent index, else the background colour.
Picture pictureOf(const GifScreen& screen, const FrameFacts& facts, int background) {
    const std::optional<int> transparent = facts.transparent;
    const bool inTable = transparent && std::size_t(*transparent) < facts.table.size();
    const bool numbered = facts.oneTable && facts.oneTransparent && (!transparent || inTable) &&
                          !(transparent && facts.drawn[std::size_t(*transparent)]);
    Picture picture;
    picture.width = screen.width;
    picture.height = screen.height;
    if (numbered) {
        picture.fileColours = facts.table;
        if (transparent) {
            picture.fileColours[std::size_t(*transparent)].alpha = clear;
        }
        picture.indices.reserve(screen.cells.size());
    }
    picture.pixels.reserve(screen.cells.size());
    for (std::size_t i = 0; i < screen.cells.size(); ++i) {
        int number = screen.cells[i];
        Colour colour = screen.colours[i];
        if (number == clearCell && transparent) {
            number = *transparent;
            colour = inTable ? facts.table[std::size_t(number)] : Colour{};
            colour.alpha = clear;
        } else if (number == clearCell) {
            number = background;
            if (std::size_t(number) >= facts.table.size()) {
                entryPastTable(i, screen.width, number, facts.table.size());
            }
            colour = facts.table[std::size_t(number)];
        }
        picture.pixels.push_back(colour);
        if (numbered) {
            picture.indices.push_back(static_cast<std::uint8_t>(number));
        }
    }
    return picture;
}

}  // namespace

std::vector<std::uint8_t> indexedGifBytes(const IndexedImage& image, const PaletteRecord& palette,
                                          std::optional<int> transparentIndex) {
    return gifBytes(transparentIndex.has_value(),
                    [&](GifFileType* gif) { return putGif(gif, image, palette, transparentIndex); });
}

std::vector<std::uint8_t> animatedGifBytes(std::span<const IndexedImage> frames, const PaletteRecord& palette,
                                           std::optional<int> transparentIndex, int delayMs) {
    if (frames.empty()) {
        throw FormatError("cannot write the GIF file: an animation needs a frame");
    }
    const int delayCs = (delayMs + gifDelayStepMs / 2) / gifDelayStepMs;
    return gifBytes(true,
                    [&](GifFileType* gif) { return putAnimation(gif, frames, palette, transparentIndex, delayCs); });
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

std::vector<Picture> readGifFrames(std::span<const std::uint8_t> bytes) {
    GifSource source{bytes};
    int error = 0;
    const GifReader gif(DGifOpen(&source, readFromMemory, &error));
    if (!gif) {
        unreadable(giflibReason(error));
    }
    const std::uint64_t screenPixels =
        std::uint64_t(std::max(gif->SWidth, 0)) * std::uint64_t(std::max(gif->SHeight, 0));
    if (screenPixels == 0 || screenPixels > maxPicturePixels) {
        unreadable("a screen of " + sizeText(gif->SWidth, gif->SHeight) +
                   (screenPixels == 0 ? " holds no pixel" : " is too large"));
    }
    GifScreen screen{gif->SWidth, gif->SHeight, std::vector<std::int16_t>(screenPixels, clearCell),
                     std::vector<Colour>(screenPixels)};
    FrameFacts facts;
    std::vector<GifScreen> shown;
    FrameControl control;
    for (GifRecordType record = UNDEFINED_RECORD_TYPE; record != TERMINATE_RECORD_TYPE;) {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            giflibFailed(gif.get());
        }
        if (record == EXTENSION_RECORD_TYPE) {
            if (const std::optional<FrameControl> given = readExtension(gif.get())) {
                control = *given;
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            const int number = static_cast<int>(shown.size()) + 1;
            if (std::uint64_t(number) * screenPixels > maxPicturePixels) {
                unreadable(std::to_string(number) + " frames of " + sizeText(gif->SWidth, gif->SHeight) +
                           " are too large");
            }
            const GifScreen before = control.disposal == DISPOSE_PREVIOUS ? screen : GifScreen{};
            drawFrame(gif.get(), number, control, screen, facts);
            shown.push_back(screen);
            dispose(gif.get(), control.disposal, screen, before);
            // A control extension is for the one frame after it.
            control = FrameControl{};
        }
    }
    if (shown.empty()) {
        unreadable("it holds no frame");
    }
    std::vector<Picture> frames;
    // Each screen let go as its picture is made, so that the two are not all held at once.
    for (GifScreen& frame : shown) {
        frames.push_back(pictureOf(frame, facts, gif->SBackGroundColor));
        frame = GifScreen{};
    }
    return frames;
}

Picture readGif(std::span<const std::uint8_t> bytes) {
    std::vector<Picture> frames = readGifFrames(bytes);
    if (frames.size() > 1) {
        throw FormatError(
            "a GIF of several frames (an animation); a sprite is one picture: save one frame, or "
            "name the frames' sprites with --sprites");
    }
    return std::move(frames.front());
}
