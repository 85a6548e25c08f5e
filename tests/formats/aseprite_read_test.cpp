// Aseprite files built to the format's published description: each colour
// mode and cel kind reads back as the pixels drawn, the visible layers are
// composed as the editor shows them, and what the reader does not compose,
// or bytes that lie, are refused by name.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/aseprite_read.h"
#include "formats/format_error.h"
#include "toolkit/aseprite_fixture.h"

using ::testing::HasSubstr;

namespace {

// Builds Aseprite files in memory from an AsepriteRecipe, turns them into bytes with
// asepriteBytes, and compares what the reader returns with pixels worked out by hand. The early
// tests cover colour modes, cel kinds, layer composing and the cases in which colour numbers are
// kept or given up. The later ones spoil a recipe, or the finished bytes, and match part of the
// refusal's text through refusalOf. These four opaque colours serve as the palette of the indexed
// files and as the expected colours elsewhere, so their order matters: number 1 is red, 2 green, 3
// blue.
const std::vector<Colour> fourColours = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

// Gives the text of the FormatError, or "read" when the bytes were accepted, so that a file
// wrongly taken shows up as a failed match. It goes through readAsepriteFrames, which allows
// several frames; a refusal that only readAseprite makes has to be tested directly.
std::string refusalOf(const std::vector<std::uint8_t>& bytes) {
    try {
        readAsepriteFrames(bytes);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "read";
}

// Flattens colours to the byte order of a 32-bit cel: red, green, blue, alpha, four bytes a pixel.
std::vector<std::uint8_t> rgbaOf(const std::vector<Colour>& colours) {
    std::vector<std::uint8_t> bytes;
    for (const Colour& c : colours) bytes.insert(bytes.end(), {c.red, c.green, c.blue, c.alpha});
    return bytes;
}

}  // namespace

TEST(AsepriteRead, EachColourModeAndCelKindReadsBackAsDrawn) {
    struct Case {
        int depth;
        bool compressed;
    };
    for (const Case c :
         {Case{8, false}, Case{8, true}, Case{16, false}, Case{16, true}, Case{32, false}, Case{32, true}}) {
        // A 3 x 2 picture: in each mode the same four colours.
        std::vector<std::uint8_t> pixels;
        // Number 0 stands for the see-through pixel in each mode; the others repeat, so that a
        // swapped row or column would show.
        const std::vector<int> numbers = {0, 1, 2, 3, 2, 1};
        std::vector<Colour> expected;
        for (const int n : numbers) {
            if (c.depth == 8) {
                pixels.push_back(static_cast<std::uint8_t>(n));
                expected.push_back(n == 0 ? Colour{0, 0, 0, 0} : fourColours[n]);
            } else if (c.depth == 16) {
                // The factor 80 keeps the greys apart and inside a byte: 0, 80, 160, 240. Each
                // 16-bit pixel is the grey followed by its alpha.
                const auto grey = static_cast<std::uint8_t>(n * 80);
                pixels.insert(pixels.end(), {grey, static_cast<std::uint8_t>(n == 0 ? 0 : 255)});
                expected.push_back({grey, grey, grey, static_cast<std::uint8_t>(n == 0 ? 0 : 255)});
            } else {
                // A pixel that shows nothing reads as clear, whatever colour it kept.
                const auto bytes = rgbaOf({n == 0 ? Colour{9, 9, 9, 0} : fourColours[n]});
                pixels.insert(pixels.end(), bytes.begin(), bytes.end());
                expected.push_back(n == 0 ? Colour{0, 0, 0, 0} : fourColours[n]);
            }
        }
        AsepriteRecipe recipe =
            singleCelRecipe(3, 2, c.depth, pixels, c.depth == 8 ? fourColours : std::vector<Colour>{});
        // The same pixels are stored raw and compressed, so both cel kinds must give one result.
        recipe.frames[0][0].compressed = c.compressed;
        const Picture picture = readAseprite(asepriteBytes(recipe));
        EXPECT_EQ(picture.width, 3);
        EXPECT_EQ(picture.height, 2);
        EXPECT_EQ(picture.pixels, expected) << c.depth << (c.compressed ? " compressed" : " raw");
        if (c.depth == 8) {
            // Indexed and opaque throughout: the colour numbers and palette are kept.
            EXPECT_EQ(picture.indices, std::vector<std::uint8_t>(numbers.begin(), numbers.end()));
            // The palette comes back as written except for entry 0, the see-through number, whose
            // alpha is cleared while its colour stays.
            std::vector<Colour> seeThrough = fourColours;
            seeThrough[0].alpha = 0;
            EXPECT_EQ(picture.fileColours, seeThrough);
        } else {
            EXPECT_TRUE(picture.indices.empty());
        }
    }
}

TEST(AsepriteRead, VisibleLayersAreComposedAsTheEditorShowsThem) {
    const Colour red{255, 0, 0, 255};
    const Colour blue{0, 0, 255, 255};
    const Colour clear{0, 0, 0, 0};
    AsepriteRecipe recipe{.width = 2, .height = 2, .depth = 32};
    // A layer belongs to the nearest group above it in this list with a lower childLevel. Flags of
    // 0 hide a layer, and a hidden group hides its children too, though "in hidden group" is
    // itself visible.
    recipe.layers = {
        {.name = "base"},
        {.name = "hidden", .flags = 0},
        {.name = "group", .type = 1},
        {.name = "in group", .childLevel = 1},
        {.name = "hidden group", .flags = 0, .type = 1},
        {.name = "in hidden group", .childLevel = 1},
        {.name = "half", .opacity = 128},
    };
    recipe.frames = {
        {
            {.layer = 0, .width = 2, .height = 1, .pixels = rgbaOf({red, red})},
            {.layer = 1, .width = 2, .height = 2, .pixels = rgbaOf({blue, blue, blue, blue})},
            // Off the canvas in part: only (1, 1) is drawn.
            {.layer = 3, .x = 1, .y = 1, .width = 2, .height = 2, .pixels = rgbaOf({blue, blue, blue, blue})},
            {.layer = 5, .width = 2, .height = 2, .pixels = rgbaOf({blue, blue, blue, blue})},
            {.layer = 6, .x = 0, .y = 0, .width = 1, .height = 1, .pixels = rgbaOf({blue})},
        },
        // The second frame draws the first's base cel again, by a link.
        {{.layer = 0, .linkedFrame = 0}},
    };
    recipe.durationsMs = {40, 250};
    // Pixels are listed row by row. At (0, 0), blue at opacity 128 over opaque red gives 255 - 128
    // = 127 red and 128 blue; (1, 0) stays red, (0, 1) is never drawn, and (1, 1) gets the blue of
    // the visible group's cel.
    const AsepriteFrames read = readAsepriteFrames(asepriteBytes(recipe));
    ASSERT_EQ(read.frames.size(), 2U);
    EXPECT_EQ(read.durationsMs, (std::vector<int>{40, 250}));
    // Half-opaque blue over red, red, nothing, blue from the group.
    EXPECT_EQ(read.frames[0].pixels, (std::vector<Colour>{{127, 0, 128, 255}, red, clear, blue}));
    EXPECT_EQ(read.frames[1].pixels, (std::vector<Colour>{red, red, clear, clear}));
}

TEST(AsepriteRead, AnIndexedBackgroundShowsItsSeeThroughNumberAndPartOpacityGivesColoursOnly) {
    AsepriteRecipe recipe{.width = 2, .height = 1, .depth = 8, .transparentIndex = 0, .palette = fourColours};
    // Flag 8 marks the background layer and 1 makes it visible. On a background, number 0 is an
    // ordinary colour; on the layer above, it lets what is beneath show.
    recipe.layers = {{.name = "Background", .flags = 1 | 8}, {.name = "top"}};
    recipe.frames = {{{.layer = 0, .width = 2, .height = 1, .pixels = {0, 1}},
                      {.layer = 1, .width = 2, .height = 1, .pixels = {2, 0}}}};
    const Picture opaque = readAseprite(asepriteBytes(recipe));
    // The top cel's 2 covers the first pixel; its 0 lets the background's 1 through at the second.
    // Nothing is mixed, so each pixel still has a palette number.
    EXPECT_EQ(opaque.indices, (std::vector<std::uint8_t>{2, 1}));
    EXPECT_EQ(opaque.pixels, (std::vector<Colour>{fourColours[2], fourColours[1]}));

    // At opacity 128 green mixes with the black beneath to {0, 128, 0}, a colour the palette does
    // not hold, so the numbers are dropped. The alpha of 255 also proves that the background's
    // number 0 was drawn as opaque black: over a clear pixel the result would be partly
    // see-through.
    recipe.frames[0][1].opacity = 128;
    const Picture blended = readAseprite(asepriteBytes(recipe));
    EXPECT_TRUE(blended.indices.empty());
    EXPECT_EQ(blended.pixels, (std::vector<Colour>{{0, 128, 0, 255}, fourColours[1]}));
}

TEST(AsepriteRead, ASeeThroughNumberPastThePaletteLeavesBareCanvasClearAndKeepsNoNumbers) {
    AsepriteRecipe recipe{.width = 2, .height = 1, .depth = 8, .transparentIndex = 9, .palette = fourColours};
    recipe.layers = {{.name = "Layer 1"}};
    // The cel covers only the left pixel. The right one is bare canvas, whose number would be 9,
    // and a palette of four has no entry for it; the picture is therefore given as colours alone.
    recipe.frames = {{{.layer = 0, .width = 1, .height = 1, .pixels = {1}}}};
    const Picture picture = readAseprite(asepriteBytes(recipe));
    EXPECT_TRUE(picture.indices.empty());
    EXPECT_EQ(picture.pixels, (std::vector<Colour>{fourColours[1], Colour{0, 0, 0, 0}}));
}

TEST(AsepriteRead, WhatIsNotComposedAndBytesThatLieAreRefusedByName) {
    // The sound file that most cases spoil: 2 x 2 pixels of four bytes each, hence 16 bytes.
    const auto base = [] { return singleCelRecipe(2, 2, 32, std::vector<std::uint8_t>(16, 200)); };
    const auto bytesOf = [](AsepriteRecipe recipe) { return asepriteBytes(recipe); };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    {
        AsepriteRecipe recipe = base();
        recipe.layers[0].blendMode = 1;
        cases.push_back({"multiply", bytesOf(recipe), "layer \"Layer 1\" blends by multiply; only normal is composed"});
    }
    {
        AsepriteRecipe recipe = base();
        recipe.layers[0].type = 2;
        cases.push_back({"tilemap", bytesOf(recipe), "layer \"Layer 1\" is a tilemap"});
    }
    {
        AsepriteRecipe recipe = base();
        recipe.frames.push_back(recipe.frames[0]);
        try {
            // Called directly because the refusal belongs to readAseprite alone:
            // readAsepriteFrames, behind refusalOf, takes several frames.
            readAseprite(asepriteBytes(recipe));
            ADD_FAILURE() << "two frames read as one picture";
        } catch (const FormatError& error) {
            EXPECT_THAT(error.what(), HasSubstr("of 2 frames (an animation)"));
        }
    }
    {
        AsepriteRecipe recipe = singleCelRecipe(2, 1, 8, {0, 7}, fourColours);
        cases.push_back({"number", bytesOf(recipe), "colour number 7 beyond its palette of 4"});
    }
    {
        AsepriteRecipe recipe = base();
        // Inserting before the last element keeps the drawn layer at the end, below 40 groups at
        // levels 0 to 39. That moves it from index 0 to 40, so its cel's layer number has to
        // follow.
        for (int level = 0; level < 40; ++level)
            recipe.layers.insert(recipe.layers.end() - 1, {.type = 1, .childLevel = static_cast<std::uint16_t>(level)});
        recipe.layers.back().childLevel = 40;
        recipe.frames[0][0].layer = 40;
        cases.push_back({"nesting", bytesOf(recipe), "groups nested deeper than 32"});
    }
    {
        AsepriteRecipe recipe = base();
        // Only the canvas grows; the cel stays 2 x 2. The refusal must therefore come from the
        // stated size, not from the amount of pixel data.
        recipe.width = 8192;
        recipe.height = 8192;
        cases.push_back({"huge", bytesOf(recipe), "is too large"});
    }
    const std::vector<std::uint8_t> good = bytesOf(base());
    {
        std::vector<std::uint8_t> bytes = good;
        bytes[4] = 0;
        cases.push_back({"magic", bytes, "not an Aseprite file"});
    }
    // Sixty bytes end inside the 128-byte file header; the next case keeps the header and loses
    // the last three bytes of the frame.
    cases.push_back({"cut header", std::vector<std::uint8_t>(good.begin(), good.begin() + 60), "cut short"});
    cases.push_back({"cut frame", std::vector<std::uint8_t>(good.begin(), good.end() - 3), "cut short"});
    {
        // The frame's chunk claims more bytes than the frame holds.
        std::vector<std::uint8_t> bytes = good;
        // Past the 128-byte file header and the 16-byte frame header lies the first chunk's size,
        // low byte first. Setting its two low bytes makes it at least 65535, far beyond this small
        // file.
        bytes[128 + 16] = 0xFF;
        bytes[128 + 17] = 0xFF;
        cases.push_back({"chunk size", bytes, "cut short"});
    }
    {
        std::vector<std::uint8_t> bytes = good;
        bytes[bytes.size() - 5] ^= 0xFF;  // inside the compressed pixels
        cases.push_back({"damaged", bytes, "compressed pixels are damaged"});
    }
    for (const Case& c : cases) {
        EXPECT_THAT(refusalOf(c.bytes), HasSubstr(c.reason)) << c.what;
    }
}

// A linked cel is drawn again in every frame that links it, and a see-through
// group laid over the canvas in every frame: a file of a few megabytes could
// ask for minutes of drawing. What the frames would draw is added up first.
TEST(AsepriteRead, FramesThatWouldDrawFarMoreThanAnySheetAreRefusedBeforeDrawing) {
    constexpr int side = 256;
    constexpr int frames = 256;  // 256 x 256 in 256 frames: the largest canvas the reader takes
    constexpr int layers = 17;   // each drawn whole in every frame: past 16 canvases' worth
    AsepriteRecipe links{.width = side, .height = side, .depth = 32};
    AsepriteRecipe groups = links;
    // Without these flags the groups' opacity of 128 would not count, and the second recipe would
    // not ask for the work it is meant to.
    groups.flags = 3;  // the layers' and the groups' opacity count
    links.frames.resize(frames);
    groups.frames.resize(frames);
    for (int layer = 0; layer < layers; ++layer) {
        links.layers.push_back({});
        // Pixels are stored in the first frame only, 256 x 256 x 4 = 262144 bytes a layer. The
        // other 255 frames just link to them, which keeps the file small while the drawing adds up
        // to 17 canvases a frame.
        links.frames[0].push_back({.layer = layer,
                                   .width = side,
                                   .height = side,
                                   .pixels = std::vector<std::uint8_t>(std::size_t(side * side * 4), 200)});
        for (int frame = 1; frame < frames; ++frame)
            links.frames[std::size_t(frame)].push_back({.layer = layer, .linkedFrame = 0});
        // These groups hold no cel at all: laying the see-through group over the canvas is the
        // work to be counted.
        groups.layers.push_back({.type = 1, .opacity = 128});
    }
    for (const AsepriteRecipe& recipe : {links, groups}) {
        EXPECT_THAT(refusalOf(asepriteBytes(recipe)),
                    HasSubstr("counted in every frame: more than any sprite sheet needs"));
    }
}

TEST(AsepriteRead, TheSignatureIsTheNumberAfterTheSize) {
    const std::vector<std::uint8_t> file = asepriteBytes(singleCelRecipe(1, 1, 32, {1, 2, 3, 255}));
    EXPECT_TRUE(looksLikeAseprite(file));
    // The signature takes bytes 4 and 5, so five bytes are one too few. The PNG start below has
    // six, and is turned down for its value, not its length.
    EXPECT_FALSE(looksLikeAseprite(std::vector<std::uint8_t>(file.begin(), file.begin() + 5)));
    EXPECT_FALSE(looksLikeAseprite(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n'}));
}
