// Which sprites and palettes the command line picks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/commands/selection.h"
#include "toolkit/output/tool_error.h"

namespace {

// An argument as typed and the sprite numbers it must give, in order; used for the sorted lists
// and for the ordered sequences.
struct ListCase {
    std::string text;
    std::vector<int> expected;
};

// Overlaps are merged: in "5,2-6,4" both 5 and 4 already lie in 2-6, so the result is 2 to 6 once
// each.
TEST(SpriteList, NumbersAndRangesComeOutSortedWithoutRepeats) {
    const ListCase cases[] = {
        {"0", {0}},
        {"459", {459}},
        {"3-5", {3, 4, 5}},
        {"7-7", {7}},
        {"438,271,0-3", {0, 1, 2, 3, 271, 438}},
        {"5,2-6,4", {2, 3, 4, 5, 6}},
        {"457-459", {457, 458, 459}},
    };
    for (const ListCase& c : cases) {
        EXPECT_EQ(parseSpriteList(c.text), c.expected) << c.text;
    }
}

TEST(SpriteList, RangesGiveBackTheListTheyWereReadFrom) {
    // The texts are already in the form spriteRanges writes: ascending, with neighbours joined
    // even when there are only two, as in 4-5. Another spelling of the same set would not come
    // back the same.
    for (const char* text : {"42", "3-5,42", "0-459", "0,2,4-5", "7-8,10-11,459"}) {
        EXPECT_EQ(spriteRanges(parseSpriteList(text)), text);
    }
}

TEST(SpriteList, EmptyMeansEverySprite) {
    const std::vector<int> all = parseSpriteList("");
    ASSERT_EQ(all.size(), 460u);
    EXPECT_EQ(all.front(), 0);
    EXPECT_EQ(all.back(), 459);
}

// Covers numbers past 459, a backward range, empty items, signs, spaces and hex. The last text is
// too large for a 32-bit int and must still end in a UsageError, not in another exception or a
// wrapped number.
TEST(SpriteList, AnythingElseIsAUsageError) {
    for (const char* text :
         {"460", "3-1", "0-460", "-1", "1-", "3,", ",3", "3,,4", "a", "1 2", "+4", "0x10", "4-5-6", "99999999999"}) {
        EXPECT_THROW(parseSpriteList(text), UsageError) << text;
    }
}

// An animation's frames: the order given, repeats kept, ranges either way.
TEST(SpriteSequence, KeepsTheOrderGiven) {
    // A backward range, refused in a sprite list, counts down here: 122-120 gives 122, 121, 120.
    // The second 121 of "120-122,121" stays.
    const ListCase cases[] = {
        {"42", {42}},         {"122-120", {122, 121, 120}}, {"120-122,121", {120, 121, 122, 121}},
        {"5,2,5", {5, 2, 5}}, {"459-459", {459}},
    };
    for (const ListCase& c : cases) {
        EXPECT_EQ(parseSpriteSequence(c.text), c.expected) << c.text;
    }
    // Empty text stands for the whole set here too, while an empty item between commas is an
    // error.
    EXPECT_EQ(parseSpriteSequence("").size(), 460u);
    for (const char* text : {"460", "3-", "3,,4", "459-460", "a"}) {
        EXPECT_THROW(parseSpriteSequence(text), UsageError) << text;
    }
}

// Unlike a sprite list, empty text is refused here, as are lists and ranges: the choice is the
// exact word "all" or one number from 0 to 9.
TEST(PaletteChoice, AllOrOneNumber) {
    EXPECT_EQ(parsePaletteChoice("all"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(parsePaletteChoice("0"), std::vector<int>{0});
    EXPECT_EQ(parsePaletteChoice("9"), std::vector<int>{9});
    for (const char* text : {"10", "-1", "", "ALL", "3,4", "1-2"}) {
        EXPECT_THROW(parsePaletteChoice(text), UsageError) << text;
    }
}

// Three kinds of line: a name over a run, whose sprites are numbered from 1 (knight-walk-2 is
// 121); a name for one sprite, used without a number; and a tag without a name. The second member
// is the file name that messages quote.
GameNames knightNames() {
    return {readNamesText("120-123 knight-walk #knight #walk\n124 knight-fall #knight\n300-301 #walk\n", 459),
            "names.txt"};
}

TEST(SpriteList, NamesAndTagsMixWithNumbers) {
    const GameNames names = knightNames();
    // Names, tags and numbers end in one sorted set. In the fourth case knight-fall adds 124,
    // #walk adds 120-123 and 300-301, and the range adds only 119 that is new.
    const ListCase cases[] = {
        {"knight-walk", {120, 121, 122, 123}},
        {"knight-walk-2", {121}},
        {"#walk", {120, 121, 122, 123, 300, 301}},
        {"knight-fall,5,#walk,119-121", {5, 119, 120, 121, 122, 123, 124, 300, 301}},
        {"#knight,knight-walk", {120, 121, 122, 123, 124}},
    };
    for (const ListCase& c : cases) {
        EXPECT_EQ(parseSpriteList(c.text, names), c.expected) << c.text;
    }
}

TEST(SpriteList, AWordThatNamesNothingSaysWhereItLooked) {
    // The message depends on the word and on whether names were read. With names loaded, "-1" and
    // an empty item still get the message about numbers alone, since neither could be a name, and
    // "knight" is pointed to the tag of that spelling.
    const struct {
        std::string text;
        GameNames names;
        std::string message;
    } cases[] = {
        {"knight-walk",
         {},
         "--sprites: 'knight-walk' is not a sprite number or a range A-B, and no names file was read "
         "(names.txt in the game folder, or --names FILE)"},
        {"5,#walk", {}, "'#walk' is not a sprite number or a range A-B, and no names file was read"},
        {"knight-run", knightNames(),
         "--sprites: 'knight-run' is not a sprite number, a range A-B, or a name or #tag "
         "in names.txt"},
        {"#Walk", knightNames(), "'#Walk' is not a sprite number, a range A-B, or a name or #tag in names.txt"},
        {"knight-walk-5", knightNames(), "'knight-walk-5' is not a sprite number"},
        {"knight", knightNames(),
         "'knight' is not a sprite number, a range A-B, or a name or #tag in names.txt, "
         "where #knight is a tag"},
        {"-1", knightNames(), "--sprites: '-1' is not a sprite number or a range A-B"},
        {"3,,4", knightNames(), "--sprites: '' is not a sprite number or a range A-B"},
    };
    for (const auto& c : cases) {
        try {
            parseSpriteList(c.text, c.names);
            // Without this a text that was wrongly accepted would pass the test, as no exception
            // would reach the check below.
            ADD_FAILURE() << c.text << " was taken";
        } catch (const UsageError& error) {
            // A part of the message is enough, so some cases leave out the option's name in front.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// A name's run, and a tag's sprites, keep their order among the frames.
TEST(SpriteSequence, TakesNamesInTheirOwnOrder) {
    const GameNames names = knightNames();
    // 120 to 122 come twice, once from the name's run and once from the backward range; a sequence
    // keeps both.
    EXPECT_EQ(parseSpriteSequence("knight-walk,knight-fall,122-120", names),
              (std::vector<int>{120, 121, 122, 123, 124, 122, 121, 120}));
    EXPECT_EQ(parseSpriteSequence("#walk,5", names), (std::vector<int>{120, 121, 122, 123, 300, 301, 5}));
}

TEST(SpriteList, ListingsLabelANamedSpriteWithItsName) {
    const GameNames names = knightNames();
    EXPECT_EQ(spriteLabel(names, 122), "122 knight-walk-3");
    EXPECT_EQ(spriteLabel(names, 124), "124 knight-fall");
    // Sprite 300 has only a tag, and a tag does not make a label.
    EXPECT_EQ(spriteLabel(names, 300), "300");
    EXPECT_EQ(spriteLabel({}, 5), "5");
}

TEST(SpriteList, ReportsNameWholeRunsAndTheSpritesOfPartOnes) {
    const GameNames names = knightNames();
    // A run present in full is given by its bare name, a part of it sprite by sprite. The third
    // case shows that the numbers keep the order passed in, while the names follow the order of
    // their sprites.
    const struct {
        std::vector<int> sprites;
        std::string text;
    } cases[] = {
        {{120, 121, 122, 123}, "120-123 (knight-walk)"},
        {{5, 121, 122, 124, 300}, "5,121-122,124,300 (knight-walk-2, knight-walk-3, knight-fall)"},
        {{124, 120, 121, 122, 123}, "124,120-123 (knight-walk, knight-fall)"},
        {{5, 300}, "5,300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(namedSpriteRanges(names, c.sprites), c.text);
    }
    EXPECT_EQ(namedSpriteRanges({}, {120, 121}), "120-121");
}

TEST(SpriteList, ANameAfterAFilesNumberMustBeTheSpritesOwn) {
    const GameNames names = knightNames();
    // An empty name has nothing to contradict, with or without a names file. A given name must
    // match exactly: knight-walk-1 belongs to sprite 120, so it is wrong for 121. The problem text
    // tells apart a different name, no name, and no names file.
    const struct {
        GameNames names;
        int sprite;
        std::string given;
        std::string problem;
    } cases[] = {
        {names, 121, "knight-walk-2", ""},
        {names, 121, "", ""},
        {{}, 121, "", ""},
        {names, 121, "knight-walk-1", "the name 'knight-walk-1' is not sprite 121's: names.txt calls it knight-walk-2"},
        {names, 300, "old", "the name 'old' is not sprite 300's: names.txt gives it none"},
        {{},
         42,
         "edit",
         "the name 'edit' is not sprite 42's: no names file was read (names.txt in the game folder, or --names FILE)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(givenNameProblem(c.names, c.sprite, c.given), c.problem);
    }
}

}  // namespace
