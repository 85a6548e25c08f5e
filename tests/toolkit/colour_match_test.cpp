// From pictures as editors leave them to colour numbers: trusted indices,
// colour look-up (exact, nearest by CIE76, dithered), the file's own numbers,
// and the refusals and reports that name file, place and colour.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "toolkit/import/colour_difference.h"
#include "toolkit/import/colour_match.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Entries are stored blue, green, red, as in the palette file.
PaletteRecord distinctPalette() {
    PaletteRecord palette;
    for (int e = 0; e < paletteColourCount; ++e) {
        // Entry 5 becomes blue 15, green 25, red 81. The largest value is 241, so nothing
        // overflows a byte, and the reds lie 16 apart, which keeps the entries distinct even at 6
        // bits a channel.
        palette.entries[std::size_t(e)] = {std::uint8_t(e * 3), std::uint8_t(e * 5), std::uint8_t(e * 16 + 1), 0};
    }
    return palette;
}

// The demo's palette 3, as its .gpl export lists it (R, G, B).
PaletteRecord demoPalette3() {
    constexpr std::array<std::array<std::uint8_t, 3>, paletteColourCount> colours{{{7, 0, 0},
                                                                                   {37, 4, 26},
                                                                                   {154, 69, 0},
                                                                                   {179, 86, 26},
                                                                                   {112, 11, 0},
                                                                                   {142, 19, 26},
                                                                                   {180, 57, 0},
                                                                                   {233, 147, 43},
                                                                                   {149, 44, 13},
                                                                                   {173, 60, 38},
                                                                                   {226, 178, 37},
                                                                                   {230, 201, 93},
                                                                                   {231, 90, 16},
                                                                                   {240, 116, 50},
                                                                                   {255, 234, 138},
                                                                                   {255, 255, 208}}};
    PaletteRecord palette;
    for (std::size_t e = 0; e < colours.size(); ++e) {
        // The table reads red, green, blue and the entry wants blue first, so entry 7 goes in as
        // 43, 147, 233.
        palette.entries[e] = {colours[e][2], colours[e][1], colours[e][0], 0};
    }
    return palette;
}

// Turns the stored order into a Colour and sets alpha to 255, since the entries of a palette count
// as opaque in these tests.
Colour colourOf(const PaletteRecord& palette, int entry) {
    const PaletteEntry& e = palette.entries[std::size_t(entry)];
    return {e.red, e.green, e.blue, 255};
}

// An indexed picture whose pixels use the given palette of its own.
Picture indexedPicture(int width, const std::vector<std::uint8_t>& indices, const std::vector<Colour>& colours) {
    // The height comes from a whole-number division, so the number of pixels should be a multiple
    // of the width, and an index must lie within the colours given.
    Picture picture{width, int(indices.size()) / width, {}, indices, colours};
    for (const std::uint8_t index : indices) {
        picture.pixels.push_back(colours[index]);
    }
    return picture;
}

// The two empty lists are what make it an RGB picture: it has neither colour numbers nor a palette
// of its own.
Picture rgbPicture(int width, const std::vector<Colour>& pixels) {
    return {width, int(pixels.size()) / width, pixels, {}, {}};
}

// The target points at the caller's palette and views the caller's current numbers, so both must
// outlive the call it is used in. The 3 is the palette number that the messages quote, even for a
// file called S001P7.png. Tests that need a transparent index or --by-index set it on the result.
ColourTarget targetFor(const PaletteRecord& palette, ColourMatch match = ColourMatch::exact,
                       std::span<const std::uint8_t> current = {}) {
    return {&palette, 3, std::nullopt, {match, false, defaultMaxDifference}, current};
}

// CIELAB from the formulas as written, with the C library's pow and cbrt:
// nothing of the code under test.
std::array<double, 3> referenceLab(const Colour& colour) {
    // Undoes the sRGB curve. Value 10 is 0.0392 and takes the straight part near black; 11 is
    // 0.0431 and takes the power.
    auto linear = [](std::uint8_t value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(colour.red), g = linear(colour.green), b = linear(colour.blue);
    // The cube root has an endless slope at zero, so below (6/29)³, about 0.0089, a straight line
    // replaces it; the two parts meet at 6/29.
    auto f = [](double t) {
        const double d = 6.0 / 29.0;
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    };
    // The divisors are the white point, equal to the sums of the matrix rows. White therefore
    // gives 1 in all three places, which makes lightness 100 and a and b 0.
    const double fx = f((0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047);
    const double fy = f(0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
    const double fz = f((0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The CIE76 difference, which is the straight-line distance between two colours in Lab.
double referenceDeltaE(const Colour& one, const Colour& other) {
    const auto a = referenceLab(one);
    const auto b = referenceLab(other);
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Files saved with rearranged palettes must come back as the same numbers, in the three matching
// modes alike. Since the pixels used are exact palette colours, nearest has nothing to move and
// dither has no error to spread.
TEST(ColourMatch, EditorsPalettesComeBackToTheGamesColourNumbers) {
    const PaletteRecord palette = distinctPalette();
    // Six pixels in five colours, with 7 twice, so that merging equal colours is covered too.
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
    // The padding colour is in no entry of the palette. No pixel uses it, so it must not lead to a
    // problem being reported.
    renumbered.resize(256, Colour{1, 2, 3, 255});
    // Unused entries dropped: only the five colours used, in palette order.
    const std::vector<Colour> trimmed = colours({0, 3, 7, 12, 15});
    // The palette's own order, with more entries after it.
    std::vector<Colour> kept = colours({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    kept.resize(256, Colour{1, 2, 3, 255});

    // The indices follow from where a colour stands in the file's own palette. In the renumbered
    // one, 12, 3, 7, 15, 0, entry 0 is at place 4 and entry 15 at place 3, so the wanted 0, 15, 7,
    // 7, 3, 12 is written as 4, 3, 2, 2, 1, 0.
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
        for (const ColourMatch match : {ColourMatch::exact, ColourMatch::nearest, ColourMatch::dither}) {
            const MatchedColours matched = matchColours(c.picture, targetFor(palette, match), "S042P3.png");
            EXPECT_THAT(matched.problems, ElementsAre());
            EXPECT_EQ(matched.indices, wanted);
            // A colour that is found exactly does not count as moved, in nearest and dither as
            // well.
            EXPECT_EQ(matched.moves.colours, 0);
        }
    }
}

// With two entries of one colour, the colour alone cannot say which was meant. The file's own
// number decides when its palette is in the game's order; otherwise the sprite's present number
// does, and failing that the lower entry.
TEST(ColourMatch, ARepeatedColourKeepsThePixelsOwnEntryElseTheLowest) {
    PaletteRecord palette = distinctPalette();
    palette.entries[9] = palette.entries[1];  // as in a palette of only 8 distinct colours
    std::vector<Colour> order;
    for (int e = 0; e < paletteColourCount; ++e) {
        order.push_back(colourOf(palette, e));
    }
    // An indexed file that kept the palette's order says which it is.
    const Picture picture = indexedPicture(3, {1, 9, 9}, order);
    EXPECT_TRUE(keepsPaletteOrder(picture, palette));
    // The 9s stay 9 although entry 1 has the same colour, which a look-up by colour would have
    // lost.
    EXPECT_THAT(matchColours(picture, targetFor(palette), "S001P7.png").indices, ElementsAre(1, 9, 9));

    // As RGB, each pixel keeps the entry the sprite has there when it is one of
    // the two, else takes the lower, in every mode.
    const std::vector<std::uint8_t> current{9, 1, 4};
    // The three pixels have one and the same colour, shared by entries 1 and 9. The sprite holds
    // 9, 1 and 4 there now: the first two are kept, and 4 is neither of the pair, so the third
    // pixel becomes 1.
    for (const ColourMatch match : {ColourMatch::exact, ColourMatch::nearest, ColourMatch::dither}) {
        const MatchedColours rgb =
            matchColours(rgbPicture(3, picture.pixels), targetFor(palette, match, current), "S001P7.png");
        EXPECT_THAT(rgb.problems, ElementsAre());
        EXPECT_THAT(rgb.indices, ElementsAre(9, 1, 1));
    }
}

TEST(ColourMatch, AColourAsTheGameShowsItIsThatEntry) {
    // #FFFFD0 is shown at 6 bits a channel as #FFFFD3, as a colour picked from the window has it.
    const Colour picked{0xFF, 0xFF, 0xD3, 255};
    // Starts from the distinct palette and replaces the entries listed. Their alpha is not used,
    // so the cases can leave it out.
    auto paletteWith = [](std::vector<std::pair<int, Colour>> entries) {
        PaletteRecord palette = distinctPalette();
        for (const auto& [e, c] : entries) {
            palette.entries[std::size_t(e)] = {c.blue, c.green, c.red, 0};
        }
        return palette;
    };
    // At 6 bits a channel both 0xD0 and 0xD1 become 52, which is widened again to 52 * 4 + 3 =
    // 0xD3; that is how two entries can show the picked colour alike. The last number is the count
    // of moved colours: 1 when the entry taken has other bytes than the pixel, 0 when it is that
    // very colour.
    const struct {
        const char* name;
        PaletteRecord palette;
        std::uint8_t current;
        std::uint8_t wanted;
        int moved;
    } cases[] = {
        {"one entry shows it", paletteWith({{15, {0xFF, 0xFF, 0xD0}}}), 0, 15, 1},
        {"two show it alike: the pixel's own", paletteWith({{3, {0xFF, 0xFF, 0xD1}}, {15, {0xFF, 0xFF, 0xD0}}}), 15, 15,
         1},
        {"two show it alike: the lower", paletteWith({{3, {0xFF, 0xFF, 0xD1}}, {15, {0xFF, 0xFF, 0xD0}}}), 0, 3, 1},
        {"an entry of that very colour comes first", paletteWith({{5, picked}, {15, {0xFF, 0xFF, 0xD0}}}), 15, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> current{c.current};
        // Runs in exact mode, so a colour in its shown form is accepted there without --match
        // nearest.
        const MatchedColours matched =
            matchColours(rgbPicture(1, {picked}), targetFor(c.palette, ColourMatch::exact, current), "S042P3.png");
        EXPECT_THAT(matched.problems, ElementsAre());
        EXPECT_THAT(matched.indices, ElementsAre(c.wanted));
        EXPECT_EQ(matched.moves.colours, c.moved);
    }
}

// A see-through pixel has no colour to look up, so it is refused until the target names an entry
// for it.
TEST(ColourMatch, TransparentPixelsNeedToBeToldTheirColour) {
    const PaletteRecord palette = distinctPalette();
    const Picture picture =
        rgbPicture(2, {colourOf(palette, 5), Colour{9, 9, 9, 0}, Colour{0, 0, 0, 0}, colourOf(palette, 6)});
    const MatchedColours refused = matchColours(picture, targetFor(palette), "S042P3.png");
    // The two clear pixels differ in their hidden red, green and blue but are reported together,
    // at the place of the first one.
    EXPECT_THAT(refused.problems, ElementsAre("S042P3.png: x 1, y 0: the pixel is transparent; --transparent N "
                                              "says which colour it stands for (2 pixels in all)"));
    // Matching to the nearest colour would not help with transparency, so it must not be offered
    // as a way out.
    EXPECT_FALSE(refused.nearestWouldTake);
    ColourTarget told = targetFor(palette);
    told.transparentIndex = 0;
    const MatchedColours accepted = matchColours(picture, told, "S042P3.png");
    EXPECT_THAT(accepted.problems, ElementsAre());
    EXPECT_THAT(accepted.indices, ElementsAre(5, 0, 0, 6));
}

TEST(ColourMatch, ColoursOutsideThePaletteAreNamedOncePerColourAndCountedAll) {
    const PaletteRecord palette = distinctPalette();
    // In a picture three wide, #123456 stands at x 1, y 0 and again at x 0, y 1. It is expected
    // once, with its first place and a count of 2. The alpha of 128 adds the last two digits, 80,
    // to the other stray colour.
    const Picture stray = rgbPicture(3, {colourOf(palette, 1), Colour{0x12, 0x34, 0x56, 255}, Colour{1, 2, 3, 128},
                                         Colour{0x12, 0x34, 0x56, 255}, colourOf(palette, 2), colourOf(palette, 2)});
    EXPECT_THAT(matchColours(stray, targetFor(palette), "S042P3.png").problems,
                ElementsAre("S042P3.png: x 1, y 0: colour #123456 is not in palette 3 (2 pixels in all)",
                            "S042P3.png: x 2, y 0: colour #01020380 is partly transparent; palette 3 has "
                            "only opaque colours"));

    // Twelve reds that are in no entry, each used by one pixel, to go past the number of lines a
    // report lists.
    std::vector<Colour> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back({std::uint8_t(200 + i), 0, 0, 255});
    }
    const MatchedColours flood = matchColours(rgbPicture(12, many), targetFor(palette), "S042P3.png");
    // Eight colours have a line of their own and the ninth line sums up the other four.
    ASSERT_EQ(flood.problems.size(), 9u);
    EXPECT_EQ(flood.problems.back(), "S042P3.png: and 4 more colours that do not fit");
    // 12 colours are 12 problems, though 9 lines list them.
    EXPECT_EQ(flood.problems.size() + flood.unlistedProblems, 12u);
    // The colours are opaque, so nearest could take them; an RGB picture has no numbers, so
    // --by-index could not.
    EXPECT_TRUE(flood.nearestWouldTake);
    EXPECT_FALSE(flood.byIndexWouldTake);
}

// Runs a grid over the whole colour cube through nearest and measures the outcome with the
// reference formulas above. What is compared is the distance of the entry chosen, not its number,
// so entries that tie are both accepted.
TEST(ColourMatch, NearestIsTheLeastDifferenceOfAnIndependentLab) {
    const PaletteRecord palette = demoPalette3();
    std::vector<Colour> pixels;
    // Steps of 15 reach 255 exactly at the 18th value, so black, white and the pure colours are
    // part of the grid.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                pixels.push_back({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255});
            }
        }
    }
    const MatchedColours matched =
        matchColours(rgbPicture(int(pixels.size()), pixels), targetFor(palette, ColourMatch::nearest), "S042P3.png");
    // Asserted first, because the loop below reads an index for each of the pixels.
    ASSERT_THAT(matched.problems, ElementsAre());
    int compared = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::array<double, paletteColourCount> differences{};
        for (int e = 0; e < paletteColourCount; ++e) {
            differences[std::size_t(e)] = referenceDeltaE(pixels[i], colourOf(palette, e));
        }
        const double least = *std::min_element(differences.begin(), differences.end());
        const double chosen = differences[matched.indices[i]];
        // A near tie may fall either way between two computations of the metric.
        EXPECT_NEAR(chosen, least, 1e-9) << "#" << int(pixels[i].red) << "," << int(pixels[i].green) << ","
                                         << int(pixels[i].blue) << " took entry " << int(matched.indices[i]);
        ++compared;
    }
    // Makes sure that the loop really went through the 18 values of each channel, 5832 colours in
    // all.
    EXPECT_EQ(compared, 18 * 18 * 18);
    // The same metric as this library computes it, to the last digits.
    for (const Colour& colour :
         {Colour{0, 0, 0}, Colour{255, 255, 255}, Colour{0xEA, 0x94, 0x2A}, Colour{3, 200, 77}}) {
        // Black takes the straight parts of both curves, where f(0) is 4/29 and lightness comes to
        // 116 * 4/29 - 16 = 0; white takes the other parts.
        const auto reference = referenceLab(colour);
        const Lab lab = labOf(colour);
        EXPECT_NEAR(lab.lightness, reference[0], 1e-9);
        EXPECT_NEAR(lab.a, reference[1], 1e-9);
        EXPECT_NEAR(lab.b, reference[2], 1e-9);
    }
}

TEST(ColourMatch, TheReportNamesTheFarthestMoveAndWarnsOfColoursFarFromThePalette) {
    const PaletteRecord palette = demoPalette3();
    // One step away from entry 7 in each channel: 234, 148, 42 against 233, 147, 43.
    const Colour nearly7{0xEA, 0x94, 0x2A, 255};
    const Colour green{0x00, 0xFF, 0x00, 255};
    const MatchedColours near = matchColours(rgbPicture(2, {nearly7, colourOf(palette, 3)}),
                                             targetFor(palette, ColourMatch::nearest), "S042P3.png");
    // The second pixel is entry 3 itself, so the report speaks of one moved colour, not two.
    EXPECT_THAT(near.indices, ElementsAre(7, 3));
    char expected[96];
    // The difference in the expected text comes from the reference formulas, so the reported
    // figure is checked along with the wording.
    std::snprintf(expected, sizeof expected, "1 colour moved, the farthest #EA942A → entry 7 #E9932B, ΔE %.1f",
                  referenceDeltaE(nearly7, colourOf(palette, 7)));
    EXPECT_EQ(movesText(near.moves), expected);
    EXPECT_EQ(near.warning, "");

    const MatchedColours far =
        matchColours(rgbPicture(3, {nearly7, green, green}), targetFor(palette, ColourMatch::nearest), "S042P3.png");
    // Green fills two pixels but counts as one colour, which with nearly7 makes two moved. The
    // warning below counts one, because nearly7 lies well within the limit of 10.
    EXPECT_THAT(movesText(far.moves), HasSubstr("2 colours moved, the farthest #00FF00 → entry "));
    EXPECT_THAT(far.warning, HasSubstr("S042P3.png: warning: 1 colour is farther than ΔE 10.0 from every entry of "
                                       "palette 3: #00FF00 (ΔE "));
    // With no colour moved the text is empty, not a sentence about 0 colours.
    EXPECT_EQ(movesText(matchColours(rgbPicture(1, {colourOf(palette, 3)}), targetFor(palette, ColourMatch::nearest),
                                     "S042P3.png")
                            .moves),
              "");
}

// Linear light of the picture's colours (or of the entries a match gave),
// blurred with a 5 x 5 box clipped at the edges, as an eye far off sees it.
std::vector<std::array<double, 3>> blurred(int width, int height, const std::vector<Colour>& colours) {
    // Light adds up in linear values, not in stored bytes, so the bytes are converted before they
    // are averaged.
    auto linear = [](std::uint8_t value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    std::vector<std::array<double, 3>> out(colours.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::array<double, 3> sum{};
            int count = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const int u = x + dx, v = y + dy;
                    // Neighbours outside the picture are left out and not counted. A corner has 9
                    // of the 25, and dividing by that count keeps the edges from turning darker.
                    if (u < 0 || v < 0 || u >= width || v >= height) continue;
                    const Colour& c = colours[std::size_t(v * width + u)];
                    sum[0] += linear(c.red);
                    sum[1] += linear(c.green);
                    sum[2] += linear(c.blue);
                    ++count;
                }
            }
            for (double& s : sum) s /= count;
            out[std::size_t(y * width + x)] = sum;
        }
    }
    return out;
}

// Dither is worse than nearest pixel by pixel and better from a distance, so the two are compared
// after a blur and not directly.
TEST(ColourMatch, DitherIsTheSameEveryRunAndKeepsAGradientsLightFarBetterThanNearest) {
    const PaletteRecord palette = demoPalette3();
    constexpr int width = 64;
    constexpr int height = 16;
    // From entry 4's dark red to entry 14's pale yellow, with no colour of the palette between.
    const Colour from = colourOf(palette, 4);
    const Colour to = colourOf(palette, 14);
    std::vector<Colour> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto mix = [&](std::uint8_t a, std::uint8_t b) {
                // Taken at the middle of the column, so the ends stop just short of the entries:
                // red goes from 113 at x 0 to 254 at x 63, between the 112 and 255 of entries 4
                // and 14. The subtraction is done in int, so a channel that falls would work too.
                return std::uint8_t(std::lround(a + (b - a) * (x + 0.5) / width));
            };
            pixels.push_back({mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue), 255});
        }
    }
    const Picture gradient = rgbPicture(width, pixels);
    const MatchedColours dithered = matchColours(gradient, targetFor(palette, ColourMatch::dither), "S042P3.png");
    const MatchedColours again = matchColours(gradient, targetFor(palette, ColourMatch::dither), "S042P3.png");
    const MatchedColours nearest = matchColours(gradient, targetFor(palette, ColourMatch::nearest), "S042P3.png");
    ASSERT_THAT(dithered.problems, ElementsAre());
    // The same input twice has to give the same numbers, so dither may not depend on chance or on
    // anything left over from an earlier call.
    EXPECT_EQ(dithered.indices, again.indices);

    // Sums the squared differences between the blurred original and the blurred result over the
    // pixels and the three channels. Both sides go through the same blur, so its clipping at the
    // edges favours neither.
    auto lowPassError = [&](const MatchedColours& matched) {
        std::vector<Colour> shown;
        for (const std::uint8_t e : matched.indices) shown.push_back(colourOf(palette, e));
        const auto want = blurred(width, height, pixels);
        const auto got = blurred(width, height, shown);
        double sum = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            for (std::size_t c = 0; c < 3; ++c) sum += (want[i][c] - got[i][c]) * (want[i][c] - got[i][c]);
        }
        return sum;
    };
    // Asks for less than half the error of nearest, so that a slight gain does not pass.
    EXPECT_LT(lowPassError(dithered), lowPassError(nearest) / 2)
        << "dither " << lowPassError(dithered) << ", nearest " << lowPassError(nearest);
}

// Pins the exact output of dither, so a change in its arithmetic or in the order of its steps
// shows here even when the result would look just as good.
TEST(ColourMatch, DitherGivesTheseNumbersWhateverTheBuild) {
    // Found by a GCC build and a WebAssembly one alike: a build whose
    // arithmetic (a fused multiply-add, a library's pow) parts from them
    // would dither the same file into another sprite.
    const PaletteRecord palette = demoPalette3();
    std::vector<Colour> pixels;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Runs from 0 to 47 over the picture. The whole-number divisions below keep the input
            // itself free of floating point; step 1 gives 115, 15, 2, and the two ends are exactly
            // entries 4 and 14.
            const int step = x * 3 + y;
            pixels.push_back({std::uint8_t(112 + 143 * step / 47), std::uint8_t(11 + 223 * step / 47),
                              std::uint8_t(138 * step / 47), 255});
        }
    }
    const MatchedColours dithered =
        matchColours(rgbPicture(16, pixels), targetFor(palette, ColourMatch::dither), "S042P3.png");
    // One line for each of the three rows; they begin with 4 and end with 14, as the ends of the
    // gradient are those entries.
    EXPECT_THAT(dithered.indices, testing::ElementsAreArray({4, 4, 8, 4, 9, 2, 3, 3,  3,  11, 3,  11, 11, 11, 14, 14,
                                                             4, 4, 8, 8, 2, 3, 3, 11, 5,  3,  11, 3,  15, 7,  14, 14,
                                                             4, 4, 8, 2, 2, 3, 0, 9,  11, 9,  15, 3,  11, 11, 14, 14}));
}

// An error carried across a clear pixel or an exact palette colour would speckle what lies beyond
// it. The test puts such a pixel between two equal ones and looks at the one after it.
TEST(ColourMatch, DitherErrorStopsAtTransparentPixelsAndPaletteColours) {
    const PaletteRecord palette = demoPalette3();
    // Halfway in light between entries 10 and 11: its error, passed on, tips the next pixel over.
    const Colour between{0xE4, 0xBE, 0x47, 255};
    const Colour clear{0, 0, 0, 0};
    ColourTarget target = targetFor(palette, ColourMatch::dither);
    // Without this the clear pixel would be refused instead of matched.
    target.transparentIndex = 0;
    // The control: with nothing in between, the first pixel's error changes what the second one
    // gets.
    const MatchedColours passed = matchColours(rgbPicture(2, {between, between}), target, "S042P3.png");
    // If both pixels took the same entry, the cases below would hold whether or not the error was
    // stopped.
    ASSERT_NE(passed.indices[0], passed.indices[1]) << "the fixture's colour does not show the error passed on";
    const struct {
        const char* name;
        Colour middle;
        std::uint8_t middleEntry;
    } cases[] = {{"transparent", clear, 0}, {"a palette colour", colourOf(palette, 9), 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchedColours stopped = matchColours(rgbPicture(3, {between, c.middle, between}), target, "S042P3.png");
        // The last pixel must take the entry of a pixel that starts with no error, the same as the
        // first; indices[1] here would mean that the error had come through.
        EXPECT_THAT(stopped.indices, ElementsAre(passed.indices[0], c.middleEntry, passed.indices[0]));
    }
}

// An editor that grows the colormap (a colour added after the game's 16) or
// pads it to 256 keeps the numbers 0-15; the numbers past them are colours
// like any RGB pixel's, matched by --match, and --by-index goes unnamed.
TEST(ColourMatch, NumbersPastFifteenInAGrownPaletteAreTheirEntriesColours) {
    const PaletteRecord palette = distinctPalette();
    std::vector<Colour> grown;
    for (int e = 0; e < 16; ++e) grown.push_back(colourOf(palette, e));
    // Flips the lowest bit of red, so 81 becomes 80. That is one step from entry 5 but no entry's
    // colour, nor the form in which the game shows entry 5, so exact refuses it.
    const Colour near5{static_cast<std::uint8_t>(grown[5].red ^ 1), grown[5].green, grown[5].blue, 255};
    grown.push_back(grown[5]);  // 16: a copy of entry 5
    grown.push_back(near5);     // 17: a colour of no entry
    // Fills up with black, which is not in the palette, as entry 0 has red 1. No pixel uses these
    // places.
    grown.resize(256, Colour{0, 0, 0, 255});
    const Picture picture = indexedPicture(4, {3, 16, 17, 15}, grown);
    const MatchedColours exact = matchColours(picture, targetFor(palette), "S042P3.png");
    // Just the pixel numbered 17 is refused. Number 16 has the colour of entry 5 and is taken as
    // 5, while 3 and 15 stand as they are.
    EXPECT_THAT(exact.problems,
                ElementsAre("S042P3.png: x 2, y 0: colour " + hexColour(near5) + " is not in palette 3"));
    EXPECT_TRUE(exact.nearestWouldTake);
    for (const ColourMatch match : {ColourMatch::nearest, ColourMatch::dither}) {
        const MatchedColours taken = matchColours(picture, targetFor(palette, match), "S042P3.png");
        EXPECT_THAT(taken.problems, ElementsAre());
        // Number 17 now goes to 5 as the nearest entry, and under dither the small error it leaves
        // does not disturb the 15 after it.
        EXPECT_THAT(taken.indices, ElementsAre(3, 5, 5, 15));
    }
}

// With --by-index the numbers are taken as they stand and colours are not looked at, so a file can
// be put in whose palette has nothing in common with the game's.
TEST(ColourMatch, ByIndexTakesAFilesNumbersWhateverItsPaletteAndOnlyThose) {
    const PaletteRecord palette = distinctPalette();
    // Fifteen of the sixteen colours are the same, so the wanted 2, 15, 0 could not be found from
    // colours and must come from the numbers.
    std::vector<Colour> oldPalette(16, Colour{50, 60, 70, 255});
    oldPalette[2] = {1, 1, 1, 255};
    std::vector<Colour> wide = oldPalette;
    // Twenty entries make 17 a valid number within the file, so what is refused is its being past
    // 15 and not a broken index.
    wide.resize(20, Colour{9, 9, 9, 255});
    ColourTarget byIndex = targetFor(palette);
    byIndex.options.byIndex = true;
    // An empty problem means that the picture is accepted with the wanted numbers; otherwise the
    // one message is compared and the numbers are not looked at.
    const struct {
        const char* name;
        Picture picture;
        std::vector<std::uint8_t> wanted;
        std::string problem;
    } cases[] = {
        {"an old palette", indexedPicture(3, {2, 15, 0}, oldPalette), {2, 15, 0}, ""},
        {"a number past 15",
         indexedPicture(3, {2, 17, 17}, wide),
         {},
         "S042P3.png: x 1, y 0: colour number 17; --by-index takes only the numbers 0 to 15 (2 pixels in all)"},
        {"no numbers",
         rgbPicture(1, {colourOf(palette, 2)}),
         {},
         "S042P3.png: not an indexed file, so it has no colour numbers for --by-index to take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchedColours matched = matchColours(c.picture, byIndex, "S042P3.png");
        if (c.problem.empty()) {
            EXPECT_THAT(matched.problems, ElementsAre());
            EXPECT_EQ(matched.indices, c.wanted);
        } else {
            EXPECT_THAT(matched.problems, ElementsAre(c.problem));
        }
    }
    // Without it, the old palette's file is refused, and both options are named as ways to take it.
    const MatchedColours exact = matchColours(cases[0].picture, targetFor(palette), "S042P3.png");
    EXPECT_FALSE(exact.problems.empty());
    EXPECT_TRUE(exact.nearestWouldTake);
    // Offered here because the file is indexed and its numbers all lie in 0 to 15.
    EXPECT_TRUE(exact.byIndexWouldTake);
}

}  // namespace
