// Which sprites and palettes the command line picks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/commands/selection.h"
#include "toolkit/game_files/tool_error.h"

namespace {

struct ListCase {
    std::string text;
    std::vector<int> expected;
};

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

TEST(SpriteList, AnythingElseIsAUsageError) {
    for (const char* text :
         {"460", "3-1", "0-460", "-1", "1-", "3,", ",3", "3,,4", "a", "1 2", "+4", "0x10", "4-5-6", "99999999999"}) {
        EXPECT_THROW(parseSpriteList(text), UsageError) << text;
    }
}

TEST(PaletteChoice, AllOrOneNumber) {
    EXPECT_EQ(parsePaletteChoice("all"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(parsePaletteChoice("0"), std::vector<int>{0});
    EXPECT_EQ(parsePaletteChoice("9"), std::vector<int>{9});
    for (const char* text : {"10", "-1", "", "ALL", "3,4", "1-2"}) {
        EXPECT_THROW(parsePaletteChoice(text), UsageError) << text;
    }
}

}  // namespace
