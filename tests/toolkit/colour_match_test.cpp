// From pictures as editors leave them to colour numbers: trusted indices,
// colour look-up, and the refusals that name file, place and colour.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/import/colour_match.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Entries are stored blue, green, red, as in the palette file.
PaletteRecord distinctPalette() {
    PaletteRecord palette;
    for (int e = 0; e < paletteColourCount; ++e) {
        palette.entries[std::size_t(e)] = {std::uint8_t(e * 3), std::uint8_t(e * 5), std::uint8_t(e * 16 + 1), 0};
    }
    return palette;
}

Colour colourOf(const PaletteRecord& palette, int entry) {
    const PaletteEntry& e = palette.entries[std::size_t(entry)];
    return {e.red, e.green, e.blue, 255};
}

// An indexed picture whose pixels use the given palette of its own.
Picture indexedPicture(int width, const std::vector<std::uint8_t>& indices, const std::vector<Colour>& colours) {
    Picture picture{width, int(indices.size()) / width, {}, indices, colours};
    for (const std::uint8_t index : indices) {
        picture.pixels.push_back(colours[index]);
    }
    return picture;
}

Picture rgbPicture(int width, const std::vector<Colour>& pixels) {
    return {width, int(pixels.size()) / width, pixels, {}, {}};
}

TEST(ColourMatch, EditorsPalettesComeBackToTheGamesColourNumbers) {
    const PaletteRecord palette = distinctPalette();
    const ColourTarget target{&palette, 3, std::nullopt};
    const std::vector<std::uint8_t> wanted{0, 15, 7, 7, 3, 12};
    auto colours = [&](std::vector<int> entries) {
        std::vector<Colour> list;
        for (const int e : entries) {
            list.push_back(colourOf(palette, e));
        }
        return list;
    };
    std::vector<Colour> wantedColours;
    for (const std::uint8_t e : wanted) {
        wantedColours.push_back(colourOf(palette, e));
    }

    // Renumbered: 8-bit, the colours used merged and reordered, padded to 256.
    std::vector<Colour> renumbered = colours({12, 3, 7, 15, 0});
    renumbered.resize(256, Colour{1, 2, 3, 255});
    // Unused entries dropped: only the five colours used, in palette order.
    const std::vector<Colour> trimmed = colours({0, 3, 7, 12, 15});
    // The palette's own order, with more entries after it.
    std::vector<Colour> kept = colours({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    kept.resize(256, Colour{1, 2, 3, 255});

    const struct {
        const char* name;
        Picture picture;
    } cases[] = {
        {"renumbered 8-bit", indexedPicture(3, {4, 3, 2, 2, 1, 0}, renumbered)},
        {"unused entries dropped", indexedPicture(3, {0, 4, 2, 2, 1, 3}, trimmed)},
        {"palette order kept", indexedPicture(3, wanted, kept)},
        {"RGB", rgbPicture(3, wantedColours)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchedColours matched = matchColours(c.picture, target, "S042P3.png");
        EXPECT_THAT(matched.problems, ElementsAre());
        EXPECT_EQ(matched.indices, wanted);
    }
}

TEST(ColourMatch, KeptPaletteOrderIsTrustedEvenWhereColoursRepeat) {
    PaletteRecord palette = distinctPalette();
    palette.entries[9] = palette.entries[1];   // as in a palette of only 8 distinct colours
    std::vector<Colour> order;
    for (int e = 0; e < paletteColourCount; ++e) {
        order.push_back(colourOf(palette, e));
    }
    const Picture picture = indexedPicture(2, {1, 9}, order);
    EXPECT_TRUE(keepsPaletteOrder(picture, palette));
    const MatchedColours matched = matchColours(picture, {&palette, 7, std::nullopt}, "S001P7.png");
    EXPECT_THAT(matched.problems, ElementsAre());
    EXPECT_THAT(matched.indices, ElementsAre(1, 9));

    // The same colours as plain RGB cannot say which entry they were.
    const MatchedColours rgb = matchColours(rgbPicture(2, picture.pixels), {&palette, 7, std::nullopt}, "S001P7.png");
    ASSERT_EQ(rgb.problems.size(), 1u);
    EXPECT_THAT(rgb.problems[0], HasSubstr("S001P7.png: x 0, y 0: colour #110503 is entries 1 and 9 of palette 7"));
    EXPECT_THAT(rgb.problems[0], HasSubstr("a palette of 16 distinct colours, or an indexed file that kept the palette's order"));
    EXPECT_THAT(rgb.problems[0], HasSubstr("(2 pixels in all)"));
}

TEST(ColourMatch, TransparentPixelsNeedToBeToldTheirColour) {
    const PaletteRecord palette = distinctPalette();
    const Picture picture = rgbPicture(2, {colourOf(palette, 5), Colour{9, 9, 9, 0}, Colour{0, 0, 0, 0}, colourOf(palette, 6)});
    const MatchedColours refused = matchColours(picture, {&palette, 3, std::nullopt}, "S042P3.png");
    EXPECT_THAT(refused.problems, ElementsAre("S042P3.png: x 1, y 0: the pixel is transparent; --transparent N "
                                              "says which colour it stands for (2 pixels in all)"));
    const MatchedColours accepted = matchColours(picture, {&palette, 3, 0}, "S042P3.png");
    EXPECT_THAT(accepted.problems, ElementsAre());
    EXPECT_THAT(accepted.indices, ElementsAre(5, 0, 0, 6));
}

TEST(ColourMatch, ColoursOutsideThePaletteAreNamedOncePerColour) {
    const PaletteRecord palette = distinctPalette();
    const Picture stray = rgbPicture(3, {colourOf(palette, 1), Colour{0x12, 0x34, 0x56, 255}, Colour{1, 2, 3, 128},
                                         Colour{0x12, 0x34, 0x56, 255}, colourOf(palette, 2), colourOf(palette, 2)});
    EXPECT_THAT(matchColours(stray, {&palette, 3, std::nullopt}, "S042P3.png").problems,
                ElementsAre("S042P3.png: x 1, y 0: colour #123456 is not in palette 3 (2 pixels in all)",
                            "S042P3.png: x 2, y 0: colour #01020380 is partly transparent; palette 3 has "
                            "only opaque colours"));

    std::vector<Colour> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back({std::uint8_t(200 + i), 0, 0, 255});
    }
    const MatchedColours flood = matchColours(rgbPicture(12, many), {&palette, 3, std::nullopt}, "S042P3.png");
    ASSERT_EQ(flood.problems.size(), 9u);
    EXPECT_EQ(flood.problems.back(), "S042P3.png: and 4 more colours that do not fit");
}

}  // namespace
