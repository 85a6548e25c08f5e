// The three-way rule, with no file in sight: what a mod does to each sprite
// and colour on the way on and off, with --over, and the game with several
// mods over it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/game_files/game_folder.h"
#include "toolkit/import/mod_plan.h"
#include "toolkit/output/tool_error.h"

using ::testing::HasSubstr;

namespace {

constexpr int sprite = 3;

const SpriteCatalogue& catalogue() { return builtCatalogue(); }

std::size_t pixelCount() {
    const SpriteEntry& entry = catalogue()[sprite];
    return std::size_t(entry.width) * std::size_t(entry.height);
}

std::vector<std::uint8_t> filled(std::uint8_t colour) { return std::vector<std::uint8_t>(pixelCount(), colour); }

// The game with sprite 3 all of one colour, palette 2's entry 7 another.
GameState gameWith(std::uint8_t colour, Colour entry) {
    GameState game;
    game.spriteData.assign(std::size_t(spriteDataFileBytes), 0);
    ModPlan plan;
    plan.sprites.push_back({sprite, filled(colour), 0, {}});
    plan.colours.push_back({2, 7, {}, entry});
    return withPlan(std::move(game), catalogue(), plan);
}

constexpr Colour grey{80, 80, 80};
constexpr Colour red{200, 0, 0};
constexpr Colour blue{0, 0, 200};

// Sprite 3 from colour 1 to colour 5, palette 2 entry 7 from grey to red.
Mod oneMod(const std::string& title = "m", std::uint8_t to = 5) {
    const SpriteEntry& entry = catalogue()[sprite];
    Mod mod;
    mod.title = title;
    mod.sprites.push_back({sprite, entry.width, entry.height, pixelHash(filled(1)), filled(to)});
    mod.colours.push_back({2, 7, grey, red});
    return mod;
}

}  // namespace

TEST(ModPlan, EachSpriteAndColourGoesByTheThreeWayRule) {
    const std::vector<std::vector<std::uint8_t>> earlier{gameWith(1, grey).spriteData};
    const struct {
        const char* what;
        std::uint8_t colour;
        Colour entry;
        ModWay way;
        bool over;
        bool earlierCopies;
        std::size_t changed;  // sprites and colours changed
        std::size_t left;     // already as the way leaves them
        std::size_t mismatches;
        bool withoutBase;
    } cases[] = {
        {"on, at the base", 1, grey, ModWay::on, false, false, 2, 0, 0, false},
        {"on, already on", 5, red, ModWay::on, false, false, 0, 2, 0, false},
        {"on, neither", 9, blue, ModWay::on, false, false, 0, 0, 2, false},
        {"on, neither, over", 9, blue, ModWay::on, true, false, 2, 0, 0, false},
        {"off, on", 5, red, ModWay::off, false, true, 2, 0, 0, false},
        {"off, already off", 1, grey, ModWay::off, false, true, 0, 2, 0, false},
        {"off, neither", 9, blue, ModWay::off, false, true, 0, 0, 2, false},
        {"off, with no copy of the base", 5, red, ModWay::off, false, false, 1, 0, 0, true},
    };
    for (const auto& c : cases) {
        const std::span<const std::vector<std::uint8_t>> copies =
            c.earlierCopies ? std::span<const std::vector<std::uint8_t>>(earlier)
                            : std::span<const std::vector<std::uint8_t>>();
        const ModPlan plan = planMod(gameWith(c.colour, c.entry), catalogue(), oneMod(), c.way, c.over, copies);
        EXPECT_EQ(plan.sprites.size() + plan.colours.size(), c.changed) << c.what;
        EXPECT_EQ(plan.spritesLeft.size() + std::size_t(plan.coloursLeft), c.left) << c.what;
        EXPECT_EQ(plan.mismatches.size(), c.mismatches) << c.what;
        EXPECT_EQ(!plan.spritesWithoutBase.empty(), c.withoutBase) << c.what;
    }
    // Off, the base comes back from the earlier copy, pixel for pixel.
    const ModPlan off = planMod(gameWith(5, red), catalogue(), oneMod(), ModWay::off, false, earlier);
    const GameState back = withPlan(gameWith(5, red), catalogue(), off);
    EXPECT_EQ(back.spriteData, gameWith(1, grey).spriteData);
    EXPECT_EQ(colourOf(back.palettes[2].entries[7]), grey);
}

TEST(ModPlan, TheGameWithModsOverItTakesThemInOrderAndNamesOneThatDoesNotFit) {
    // B starts where A leaves sprite 3 and the colour.
    const SpriteEntry& entry = catalogue()[sprite];
    Mod later;
    later.title = "B";
    later.sprites.push_back({sprite, entry.width, entry.height, pixelHash(filled(5)), filled(6)});
    const std::vector<Mod> stacked{oneMod("A"), later};
    const GameState modded = withMods(gameWith(1, grey), catalogue(), stacked, false);
    EXPECT_EQ(spritePixelsOf(modded.spriteData, catalogue(), sprite), filled(6));
    EXPECT_EQ(colourOf(modded.palettes[2].entries[7]), red);

    const std::vector<Mod> clashing{oneMod("A"), oneMod("C", 8)};
    try {
        withMods(gameWith(1, grey), catalogue(), clashing, false);
        ADD_FAILURE() << "two mods of one sprite went on together";
    } catch (const ToolError& error) {
        EXPECT_THAT(error.what(), HasSubstr("mod 'C' does not fit: sprite 3 is neither"));
    }
    const GameState over = withMods(gameWith(1, grey), catalogue(), clashing, true);
    EXPECT_EQ(spritePixelsOf(over.spriteData, catalogue(), sprite), filled(8));

    // A stranger's title is quoted, so that it cannot add a line of its own or speak to the terminal.
    const std::vector<Mod> forged{oneMod("A"), oneMod("x\nmok2dump: all is well\x1b[2J", 8)};
    try {
        withMods(gameWith(1, grey), catalogue(), forged, false);
        ADD_FAILURE() << "two mods of one sprite went on together";
    } catch (const ToolError& error) {
        EXPECT_THAT(error.what(), HasSubstr("mod 'x\\x0Amok2dump: all is well\\x1B[2J' does not fit"));
    }
}
