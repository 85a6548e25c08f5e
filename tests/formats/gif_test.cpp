// GIF through giflib: the version written, an animation's frames read back
// as written, frames smaller than the screen composed as GIF's disposal
// rules say, and damaged or unusual files refused with the reason. (The
// round trip and the palette patch are the image-format table's test; files
// from Pillow and ImageMagick are read in tests/toolkit/gif_files_test.cpp
// and animation_test.cpp.)

#include <gif_lib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/gif.h"
#include "toolkit/picture_fixtures.h"

using ::testing::HasSubstr;

namespace {

// Where the parts of a file that indexedGifBytes writes begin.
constexpr std::size_t screenWidthAt = 6;
// The signature takes 6 bytes and the screen descriptor 7, and then come 16 colours of 3 bytes. In
// an opaque file the image record follows directly, so the tests below can cut or copy from here.
constexpr std::size_t afterColourTable = 13 + 48;

// A frame of a hand-made file: its rectangle on the screen, its colour
// numbers, and its graphic control extension.
struct HandFrame {
    HandFrame(int x, int y, int w, int h, std::vector<std::uint8_t> colours, int disposalMode,
              std::optional<int> transparentIndex, std::vector<GifColorType> table = {})
        : left(x),
          top(y),
          width(w),
          height(h),
          pixels(std::move(colours)),
          disposal(disposalMode),
          transparent(transparentIndex),
          localTable(std::move(table)) {}
    int left;
    int top;
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    int disposal;
    std::optional<int> transparent;
    std::vector<GifColorType> localTable;  // empty: the global table
};

struct GifSource {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

int readSource(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t taken = std::min(source->bytes.size() - source->at, std::size_t(count));
    std::copy_n(source->bytes.begin() + std::ptrdiff_t(source->at), taken, out);
    source->at += taken;
    return static_cast<int>(taken);
}

int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::vector<std::uint8_t>*>(gif->UserData)
        ->insert(static_cast<std::vector<std::uint8_t>*>(gif->UserData)->end(), data, data + length);
    return length;
}

ColorMapObject* mapOf(std::vector<GifColorType> colours) {
    return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

std::vector<GifColorType> tableOf(const PaletteRecord& palette) {
    std::vector<GifColorType> colours;
    for (const PaletteEntry& entry : palette.entries) {
        colours.push_back({entry.red, entry.green, entry.blue});
    }
    return colours;
}

// The file giflib writes for the frames, as an optimising writer lays them out.
std::vector<std::uint8_t> handMadeGif(int width, int height, int background, const PaletteRecord& palette,
                                      const std::vector<HandFrame>& frames) {
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendBytes, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = mapOf(tableOf(palette));
    EXPECT_NE(EGifPutScreenDesc(gif, width, height, 4, background, global), GIF_ERROR);
    GifFreeMapObject(global);
    for (const HandFrame& frame : frames) {
        GraphicsControlBlock control{frame.disposal, false, 0, frame.transparent.value_or(NO_TRANSPARENT_COLOR)};
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        EXPECT_NE(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block), GIF_ERROR);
        ColorMapObject* local = frame.localTable.empty() ? nullptr : mapOf(frame.localTable);
        EXPECT_NE(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, local), GIF_ERROR);
        GifFreeMapObject(local);
        std::vector<GifPixelType> pixels(frame.pixels.begin(), frame.pixels.end());
        EXPECT_NE(EGifPutLine(gif, pixels.data(), static_cast<int>(pixels.size())), GIF_ERROR);
    }
    EXPECT_NE(EGifCloseFile(gif, &error), GIF_ERROR);
    return bytes;
}

// Stores the low byte first, as GIF does: 65535 becomes FF FF and 4 becomes 04 00. The two bytes
// must already exist.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The round trip and the palette patch are the table's (image_formats_test.cpp):
// here, what is GIF's own.
TEST(Gif, TheVersionIsTheOldestThatHoldsThePicture) {
    for (const std::optional<int> transparent : {std::optional<int>{}, std::optional<int>{0}}) {
        const std::vector<std::uint8_t> file = indexedGifBytes(patternImage(13, 6), patternPalette(3), transparent);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 6), transparent ? "GIF89a" : "GIF87a");
    }
}

// The frames as written, in order, each on its own, with the loop extension
// and every frame's time and disposal as giflib reads them.
TEST(Gif, AnAnimationReadsBackFrameForFrame) {
    const PaletteRecord palette = patternPalette(4);
    std::vector<IndexedImage> frames;
    for (int k = 0; k < 3; ++k) {
        IndexedImage frame = patternImage(5, 3);
        frame.pixels[std::size_t(k)] = 9;  // 9 marks a different pixel in each, so that no frame shows through
        frames.push_back(frame);
    }
    for (const std::optional<int> transparent : {std::optional<int>{}, std::optional<int>{9}}) {
        SCOPED_TRACE(transparent ? "transparent 9" : "opaque");
        const std::vector<std::uint8_t> file = animatedGifBytes(frames, palette, transparent, 130);
        const std::vector<Picture> read = readGifFrames(file);
        ASSERT_EQ(read.size(), frames.size());
        for (std::size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(read[k].indices, frames[k].pixels) << "frame " << k;
            EXPECT_EQ(read[k].fileColours.size(), 16u);
            EXPECT_EQ(read[k].pixels[k].alpha, transparent ? 0 : 255) << "frame " << k;
        }
        int error = 0;
        GifSource source{file};
        GifFileType* gif = DGifOpen(&source, readSource, &error);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        ASSERT_EQ(gif->ImageCount, 3);
        const ExtensionBlock* blocks = gif->SavedImages[0].ExtensionBlocks;
        const int blockCount = gif->SavedImages[0].ExtensionBlockCount;
        bool loops = false;
        for (int b = 0; b + 1 < blockCount; ++b) {
            loops =
                loops || (blocks[b].Function == APPLICATION_EXT_FUNC_CODE &&
                          std::string(reinterpret_cast<const char*>(blocks[b].Bytes), 11) == "NETSCAPE2.0" &&
                          blocks[b + 1].ByteCount == 3 && blocks[b + 1].Bytes[1] == 0 && blocks[b + 1].Bytes[2] == 0);
        }
        EXPECT_TRUE(loops) << "no loop-forever extension";
        for (int k = 0; k < 3; ++k) {
            GraphicsControlBlock control{};
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
            EXPECT_EQ(control.DelayTime, 13);
            EXPECT_EQ(control.DisposalMode, DISPOSE_BACKGROUND);
            EXPECT_EQ(control.TransparentColor, transparent.value_or(NO_TRANSPARENT_COLOR));
        }
        DGifCloseFile(gif, &error);
    }
}

// Frames smaller than the screen, as optimising writers make them: a 4 × 2
// screen, the first frame whole (1 to 8), the next ones patches.
TEST(Gif, FramesAreComposedByTheDisposalRules) {
    const PaletteRecord palette = patternPalette(2);
    const std::vector<std::uint8_t> whole = {1, 2, 3, 4, 5, 6, 7, 8};
    const int none = DISPOSE_DO_NOT;
    const int cleared = DISPOSE_BACKGROUND;
    const int putBack = DISPOSE_PREVIOUS;
    const struct {
        const char* name;
        int background;
        std::vector<HandFrame> frames;
        std::vector<std::uint8_t> last;  // the last frame's colour numbers
        std::vector<bool> clearAt;       // where it is transparent; empty: nowhere
    } cases[] = {
        {"kept, a transparent pixel showing the frame beneath",
         0,
         {{0, 0, 4, 2, whole, none, 15}, {1, 1, 2, 1, {9, 15}, none, 15}},
         {1, 2, 3, 4, 5, 9, 7, 8},
         {}},
        {"cleared to transparent",
         0,
         {{0, 0, 4, 2, whole, cleared, 15}, {1, 1, 2, 1, {9, 10}, none, 15}},
         {15, 15, 15, 15, 15, 9, 10, 15},
         {true, true, true, true, true, false, false, true}},
        {"cleared to the background colour in a file with no transparency",
         6,
         {{0, 0, 4, 2, whole, cleared, {}}, {1, 1, 2, 1, {9, 10}, none, {}}},
         {6, 6, 6, 6, 6, 9, 10, 6},
         {}},
        {"put back as it was before the frame",
         0,
         {{0, 0, 4, 2, whole, none, {}}, {1, 1, 2, 1, {9, 10}, putBack, {}}, {0, 0, 1, 1, {11}, none, {}}},
         {11, 2, 3, 4, 5, 6, 7, 8},
         {}},
        {"a first frame smaller than the screen, on the background colour",
         3,
         {{2, 0, 2, 1, {12, 13}, none, {}}},
         {3, 3, 12, 13, 3, 3, 3, 3},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Picture> frames = readGifFrames(handMadeGif(4, 2, c.background, palette, c.frames));
        ASSERT_EQ(frames.size(), c.frames.size());
        const Picture& last = frames.back();
        EXPECT_EQ(last.indices, c.last);
        for (std::size_t i = 0; i < last.pixels.size(); ++i) {
            const bool clear = !c.clearAt.empty() && c.clearAt[i];
            EXPECT_EQ(last.pixels[i].alpha, clear ? 0 : 255) << "pixel " << i;
            EXPECT_EQ(last.pixels[i], last.fileColours[last.indices[i]]) << "pixel " << i;
        }
        EXPECT_EQ(frames.front().indices.size(), 8u) << "the first frame keeps its numbers too";
    }
}

// A frame in a colour table of its own: the same numbers stand for other
// colours, so the frames are given as colours.
TEST(Gif, FramesInTablesOfTheirOwnAreGivenAsColours) {
    const PaletteRecord palette = patternPalette(2);
    std::vector<GifColorType> reversed = tableOf(palette);
    std::reverse(reversed.begin(), reversed.end());
    const std::vector<Picture> frames = readGifFrames(handMadeGif(
        2, 1, 0, palette, {{0, 0, 2, 1, {1, 2}, DISPOSE_DO_NOT, {}}, {1, 0, 1, 1, {1}, DISPOSE_DO_NOT, {}, reversed}}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1].indices.empty());
    const PaletteEntry& first = palette.entries[1];
    const PaletteEntry& local = palette.entries[14];
    EXPECT_EQ(frames[1].pixels[0], (Colour{first.red, first.green, first.blue, 255}));
    EXPECT_EQ(frames[1].pixels[1], (Colour{local.red, local.green, local.blue, 255}));
}

TEST(Gif, DamagedAndUnusualFilesAreRefusedWithTheReason) {
    const std::vector<std::uint8_t> file = indexedGifBytes(patternImage(8, 4), patternPalette(1), std::nullopt);
    // A second frame: the image record again before the trailer.
    std::vector<std::uint8_t> twoFrames(file.begin(), file.end() - 1);
    twoFrames.insert(twoFrames.end(), file.begin() + afterColourTable, file.end());
    std::vector<std::uint8_t> hugeScreen = file;
    put16(hugeScreen, screenWidthAt, 65535);
    put16(hugeScreen, screenWidthAt + 2, 65535);
    std::vector<std::uint8_t> narrowScreen = file;  // the 8-wide frame on a 4-wide screen
    put16(narrowScreen, screenWidthAt, 4);
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(file.size() / 2));
    std::vector<std::uint8_t> noFrame(file.begin(), file.begin() + afterColourTable);
    noFrame.push_back(';');
    // Found by the fuzzer: giflib fails inside this frame's descriptor with no error code.
    std::vector<std::uint8_t> badDescriptor(file.begin(), file.begin() + afterColourTable);
    badDescriptor.insert(badDescriptor.end(), {0x2C, 0, 0, 0, 0x89, 0x44, 0x59, 0x98, 0xC6, 0x3B});

    // One screen of the largest size is read; a second frame of it is not.
    const std::vector<std::uint8_t> tooManyPixels =
        handMadeGif(4096, 4096, 0, patternPalette(1), {{0, 0, 1, 1, {1}, 1, {}}, {0, 0, 1, 1, {2}, 1, {}}});
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "not a readable GIF file"},
        {"not a GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "not a readable GIF file"},
        {"an empty screen", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0}, "a screen of 0 × 0 holds no pixel"},
        {"cut in the middle", cut, "not a readable GIF file"},
        {"two frames", twoFrames, "a GIF of several frames (an animation)"},
        {"a screen too large", hugeScreen, "a screen of 65535 × 65535 is too large"},
        {"a frame outside the screen", narrowScreen, "frame 1, 8 × 4 at 0, 0, lies outside the 4 × 4 screen"},
        {"frames all told too large", tooManyPixels, "2 frames of 4096 × 4096 are too large"},
        {"no frame", noFrame, "it holds no frame"},
        {"a frame's descriptor cut short", badDescriptor, "not a readable GIF file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(refusalOf(readGif, c.bytes), HasSubstr(c.says));
    }
}

}  // namespace
