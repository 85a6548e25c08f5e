// Pictures checked against the catalogue and turned into sprite blocks, and
// the blocks put into the sprite data.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pc/planar.h"
#include "support/test_data.h"
#include "toolkit/game_folder_fixture.h"
#include "toolkit/import/sprite_import.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Common ground for the import tests: a catalogue, made-up palettes and patterned sprite data.
// Tests that need other data change it before they call context().
struct Fixture {
    SpriteCatalogue catalogue{};
    PaletteBank palettes{};
    std::vector<std::uint8_t> data = patternSpriteData();
    Fixture() {
        buildCatalogue(catalogue);
        for (int p = 0; p < paletteCount; ++p) {
            for (int e = 0; e < paletteColourCount; ++e) {
                // Blue differs between the entries of a palette and green between palettes, so a
                // colour leads back to one index: entry 5 of palette 3 is 80, 3, 250.
                palettes[std::size_t(p)].entries[std::size_t(e)] = {std::uint8_t(e * 16), std::uint8_t(p),
                                                                    std::uint8_t(255 - e), 0};
            }
        }
        data.resize(data.size() + 5, 0xEE);  // bytes past the last sprite
    }
    // The context points at this fixture's catalogue and palettes, so it must not outlive the
    // fixture.
    ImportContext context() const { return {&catalogue, &palettes, data, std::nullopt, {}}; }
};

// Gives colour indices 0 to 15 for coordinates from 0 up. Neighbours differ by 3 across and 5
// down, modulo 16, so a shifted or swapped pixel shows.
int pattern(int x, int y) { return (x * 3 + y * 5) % 16; }

// Sprite `sprite` drawn with colourAt, as an RGB picture in palette `palette`.
ImportSource rgbSource(const Fixture& f, int sprite, int palette, int (*colourAt)(int, int),
                       std::string label = "S042P3.png") {
    const SpriteEntry& entry = f.catalogue[std::size_t(sprite)];
    ImportSource source{std::move(label), sprite, palette, {entry.width, entry.height, {}, {}, {}}};
    // Pixels are stored row by row, so x, y is at index y × width + x. They hold colours and no
    // indices, which leaves the import to find each index in the palette.
    for (int y = 0; y < entry.height; ++y) {
        for (int x = 0; x < entry.width; ++x) {
            const PaletteEntry& c = f.palettes[std::size_t(palette)].entries[std::size_t(colourAt(x, y))];
            source.picture.pixels.push_back({c.red, c.green, c.blue, 255});
        }
    }
    return source;
}

TEST(SpriteImport, PutsExactlyThatSpritesPlanesIntoTheData) {
    const Fixture f;
    ImportPlan plan;
    addToPlan(plan, rgbSource(f, 42, 3, pattern), f.context());
    // ElementsAre without arguments matches an empty list and prints the problems if there are
    // any.
    ASSERT_THAT(plan.problems, ElementsAre());
    const std::vector<SpriteChange> changes = changedSprites(plan);
    ASSERT_EQ(changes.size(), 1u);
    const SpriteEntry& entry = f.catalogue[42];
    for (int y = 0; y < entry.height; ++y) {
        for (int x = 0; x < entry.width; ++x) {
            EXPECT_EQ(blockPixel(changes[0].block, entry.width, entry.height, x, y), pattern(x, y)) << x << ", " << y;
        }
    }

    // The result is a new vector, so f.data still holds the old bytes for the comparison below.
    const std::vector<std::uint8_t> after = withChanges(f.data, changes, f.catalogue);
    // Equal sizes mean that the five extra bytes after the last sprite are kept.
    ASSERT_EQ(after.size(), f.data.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Half open: the byte at offset + byte count already belongs to whatever follows the
        // sprite.
        const bool inSprite = i >= std::size_t(entry.offset) && i < std::size_t(entry.offset + spriteByteCount(entry));
        if (inSprite) {
            EXPECT_EQ(after[i], changes[0].block[i - std::size_t(entry.offset)]) << "byte " << i;
        } else if (after[i] != f.data[i]) {
            // One stray byte is enough to fail, and stopping there keeps a shifted block from
            // reporting thousands.
            ADD_FAILURE() << "byte " << i << " outside the sprite changed";
            break;
        }
    }
}

TEST(SpriteImport, CountsChangedPixelsAndDropsSpritesThatDoNotChange) {
    Fixture f;
    const SpriteEntry& entry = f.catalogue[7];
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < entry.height; ++y) {
        for (int x = 0; x < entry.width; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(pattern(x, y)));
        }
    }
    const std::vector<std::uint8_t> block = encodeSpriteBlock(pixels, entry.width, entry.height);
    // Puts the pattern into the data first, so that a picture of the same pattern is no change at
    // all.
    std::copy(block.begin(), block.end(), f.data.begin() + entry.offset);

    ImportPlan same;
    addToPlan(same, rgbSource(f, 7, 2, pattern, "S007P2.png"), f.context());
    EXPECT_THAT(same.problems, ElementsAre());
    EXPECT_TRUE(changedSprites(same).empty());

    ImportPlan edited;
    // Changes just two pixels, at 3, 0 from 9 to 6 and at 3, 1 from 14 to 1. Subtracting from 15
    // gives a different index for every value, since no whole number is its own difference from
    // 15.
    addToPlan(
        edited,
        rgbSource(
            f, 7, 2, [](int x, int y) { return x == 3 && y < 2 ? 15 - pattern(x, y) : pattern(x, y); }, "S007P2.png"),
        f.context());
    ASSERT_EQ(changedSprites(edited).size(), 1u);
    EXPECT_EQ(changedSprites(edited)[0].changedPixels, 2);
}

TEST(SpriteImport, TheSameSpriteTwiceMustAgree) {
    const Fixture f;
    ImportPlan agree;
    addToPlan(agree, rgbSource(f, 42, 3, pattern, "S042P3.png"), f.context());
    // The RGB values differ from the first picture's, as the palette does, but the indices are the
    // same, and those are what must agree.
    addToPlan(agree, rgbSource(f, 42, 5, pattern, "S042P5.png"), f.context());
    EXPECT_THAT(agree.problems, ElementsAre());
    EXPECT_EQ(changedSprites(agree).size(), 1u);

    // Copied with sprite 42 already planned, so a single further picture brings the conflict.
    ImportPlan disagree = agree;
    addToPlan(disagree,
              rgbSource(
                  f, 42, 6, [](int, int) { return 1; }, "S042P6.png"),
              f.context());
    // The message names the first picture that gave the sprite, not S042P5.png, which only agreed
    // with it.
    EXPECT_THAT(disagree.problems, ElementsAre("S042P6.png: sprite 42 differs from S042P3.png, which also gives it"));
}

// A copy of the sprite as the data has it (an unchanged export rewritten with
// its own bytes) is no edit, before or after the one that is; two edits that
// differ still conflict whatever unchanged copies come between.
TEST(SpriteImport, AnUnchangedCopyYieldsToTheEditOfTheSameSprite) {
    Fixture f;
    const SpriteEntry& entry = f.catalogue[42];
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < entry.height; ++y) {
        for (int x = 0; x < entry.width; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(pattern(x, y)));
        }
    }
    const std::vector<std::uint8_t> block = encodeSpriteBlock(pixels, entry.width, entry.height);
    // Makes the plain pattern the sprite's current state, so S042P3.png and S042P4.png count as
    // unchanged copies.
    std::copy(block.begin(), block.end(), f.data.begin() + entry.offset);
    // One pixel differs: at 5, 2 the pattern is (15 + 10) % 16 = 9, and the edit makes it 6.
    const auto edited = [](int x, int y) { return x == 5 && y == 2 ? 15 - pattern(x, y) : pattern(x, y); };
    const auto otherEdit = [](int, int) { return 1; };
    const ImportSource unchanged = rgbSource(f, 42, 3, pattern, "S042P3.png");
    const ImportSource unchangedToo = rgbSource(f, 42, 4, pattern, "S042P4.png");
    const ImportSource edit = rgbSource(f, 42, 5, edited, "S042P5.png");
    const ImportSource conflicting = rgbSource(f, 42, 6, otherEdit, "S042P6.png");

    const struct {
        const char* what;
        // Added to the plan in this order. The pointers refer to the sources above, which live
        // until the end of the test.
        std::vector<const ImportSource*> sources;
        std::vector<std::string> problems;
    } cases[] = {
        {"unchanged first", {&unchanged, &edit}, {}},
        {"unchanged after", {&edit, &unchanged}, {}},
        {"unchanged around", {&unchanged, &edit, &unchangedToo}, {}},
        {"two edits that differ",
         {&unchanged, &edit, &unchangedToo, &conflicting},
         {"S042P6.png: sprite 42 differs from S042P5.png, which also gives it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportPlan plan;
        for (const ImportSource* source : c.sources) {
            addToPlan(plan, *source, f.context());
        }
        EXPECT_EQ(plan.problems, c.problems);
        if (c.problems.empty()) {
            const std::vector<SpriteChange> changes = changedSprites(plan);
            ASSERT_EQ(changes.size(), 1u);
            // The label has to be the edit's even when an unchanged copy came first, so the edit
            // takes over the planned entry. The conflict message above names S042P5.png for the
            // same reason.
            EXPECT_EQ(changes[0].label, "S042P5.png");
            EXPECT_EQ(changes[0].changedPixels, 1);
            EXPECT_EQ(blockPixel(changes[0].block, entry.width, entry.height, 5, 2), 15 - pattern(5, 2));
        }
    }
}

TEST(SpriteImport, RefusesWhatDoesNotFitTheCatalogue) {
    const Fixture f;
    ImportSource tooBig = rgbSource(f, 42, 3, pattern);
    // Only the stated size changes; the list still holds 32 × 14 pixels. The size must therefore
    // be refused before pixels are looked up by it.
    tooBig.picture.width = 64;
    tooBig.picture.height = 28;
    ImportSource noSprite = rgbSource(f, 42, 3, pattern, "S460.png");
    // Set afterwards because rgbSource uses the number to index the catalogue; the palette below
    // is changed late for the same reason.
    noSprite.sprite = 460;
    ImportSource noPalette = rgbSource(f, 42, 3, pattern, "S042P12.png");
    noPalette.palette = 12;
    ImportSource stray = rgbSource(f, 42, 3, pattern);
    // Index 40 in a 32 wide picture is x 8, y 1, as the message says. Red in the palettes is a
    // multiple of 16, so a red of 1 matches no entry.
    stray.picture.pixels[40] = {1, 2, 3, 255};

    const struct {
        ImportSource source;
        const char* says;
    } cases[] = {
        {tooBig, "S042P3.png: 64 × 28, sprite 42 is 32 × 14"},
        {noSprite, "S460.png: no sprite 460 (sprites are 0 to 459)"},
        {noPalette, "S042P12.png: no palette 12 (palettes are 0 to 9)"},
        {stray, "S042P3.png: x 8, y 1: colour #010203 is not in palette 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        ImportPlan plan;
        addToPlan(plan, c.source, f.context());
        ASSERT_EQ(plan.problems.size(), 1u);
        EXPECT_THAT(plan.problems[0], HasSubstr(c.says));
        // A refused picture must leave nothing in the plan, or its sprite could still be written.
        EXPECT_TRUE(plan.bySprite.empty());
    }
}

TEST(SpriteImport, AShortDataFileGrowsWithZerosOnlyAsFarAsTheSpriteNeeds) {
    Fixture f;
    const SpriteEntry& entry = f.catalogue[10];
    // Cuts the data three bytes into sprite 10, so its block starts inside the data and ends
    // beyond it.
    f.data.resize(std::size_t(entry.offset) + 3);
    ImportPlan plan;
    addToPlan(plan, rgbSource(f, 10, 0, pattern, "S010P0.png"), f.context());
    const std::vector<std::uint8_t> after = withChanges(f.data, changedSprites(plan), f.catalogue);
    // Growth stops at the end of sprite 10; the sprites after it are not padded back in.
    EXPECT_EQ(after.size(), std::size_t(entry.offset + spriteByteCount(entry)));
    // Compares only up to the sprite's offset, because the three bytes left of the sprite itself
    // are overwritten by the new block.
    EXPECT_TRUE(std::equal(f.data.begin(), f.data.begin() + entry.offset, after.begin()));
}

}  // namespace
