// The names file: names and tags for sprites and runs, read from text.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/format_error.h"
#include "formats/names_file.h"

namespace {

constexpr int lastSprite = 459;

const char* const knightNames =
    "# the knight\n"
    "120-127 knight-walk #knight #walk\n"
    "128 knight-fall #knight\n"
    "\n"
    "   # an indented comment\n"
    "200-203 #fire\n"
    "130-131 #walk #knight #walk\n";

std::string refusal(const std::string& text) {
    try {
        readNamesText(text, lastSprite);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "(read without a refusal)";
}

TEST(NamesFile, ReadsRunsNamesAndTags) {
    const SpriteNames names = readNamesText(knightNames, lastSprite);
    ASSERT_EQ(names.lines.size(), 4u);
    EXPECT_EQ(names.lines[0].run.first, 120);
    EXPECT_EQ(names.lines[0].run.last, 127);
    EXPECT_EQ(names.lines[0].name, "knight-walk");
    EXPECT_EQ(names.lines[0].tags, (std::vector<std::string>{"knight", "walk"}));
    EXPECT_EQ(names.lines[0].line, 2);
    EXPECT_EQ(names.lines[2].name, "");
    EXPECT_EQ(names.lines[2].line, 6);
    EXPECT_EQ(names.lines[3].tags, (std::vector<std::string>{"walk", "knight"}));
}

TEST(NamesFile, NamesEachSpriteAndGathersItsTags) {
    const SpriteNames names = readNamesText(knightNames, lastSprite);
    const struct {
        int sprite;
        std::string name;
        std::vector<std::string> tags;
    } cases[] = {
        {120, "knight-walk-1", {"knight", "walk"}},
        {127, "knight-walk-8", {"knight", "walk"}},
        {128, "knight-fall", {"knight"}},
        {130, "", {"walk", "knight"}},
        {201, "", {"fire"}},
        {119, "", {}},
        {0, "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spriteName(names, c.sprite), c.name) << c.sprite;
        EXPECT_EQ(spriteTags(names, c.sprite), c.tags) << c.sprite;
    }
}

TEST(NamesFile, WordsStandForTheirSprites) {
    const SpriteNames names = readNamesText(knightNames, lastSprite);
    const struct {
        std::string word;
        std::optional<std::vector<int>> sprites;
    } cases[] = {
        {"knight-walk", std::vector<int>{120, 121, 122, 123, 124, 125, 126, 127}},
        {"knight-walk-3", std::vector<int>{122}},
        {"knight-fall", std::vector<int>{128}},
        {"#knight", std::vector<int>{120, 121, 122, 123, 124, 125, 126, 127, 128, 130, 131}},
        {"#fire", std::vector<int>{200, 201, 202, 203}},
        {"knight-walk-9", std::nullopt},
        {"knight-walk-0", std::nullopt},
        {"knight-walk-03", std::nullopt},
        {"knight-fall-1", std::nullopt},
        {"Knight-Walk", std::nullopt},
        {"#Knight", std::nullopt},
        {"#", std::nullopt},
        {"knight", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spritesCalled(names, c.word), c.sprites) << c.word;
    }
}

TEST(NamesFile, TakesWhatEditorsWrite) {
    const char* const texts[] = {
        "\xEF\xBB\xBF"
        "5 sword\r\n6 shield #item\r\n",
        "5\tsword   \t\n6  shield\t#item",
        "  5 sword\n\n\n6 shield #item\n",
    };
    for (const char* text : texts) {
        const SpriteNames names = readNamesText(text, lastSprite);
        EXPECT_EQ(spriteName(names, 5), "sword") << text;
        EXPECT_EQ(spriteName(names, 6), "shield") << text;
        EXPECT_EQ(spriteTags(names, 6), std::vector<std::string>{"item"}) << text;
    }
    EXPECT_TRUE(readNamesText("", lastSprite).lines.empty());
    EXPECT_TRUE(readNamesText("# nothing but a comment\n\n", lastSprite).lines.empty());
}

TEST(NamesFile, WrittenTextReadsBackTheSame) {
    const SpriteNames names = readNamesText(knightNames, lastSprite);
    const std::string text = namesText(names);
    EXPECT_EQ(text,
              "120-127 knight-walk #knight #walk\n128 knight-fall #knight\n200-203 #fire\n130-131 #walk #knight\n");
    const SpriteNames again = readNamesText(text, lastSprite);
    EXPECT_EQ(namesText(again), text);
    for (int sprite = 0; sprite <= lastSprite; ++sprite) {
        EXPECT_EQ(spriteName(again, sprite), spriteName(names, sprite));
        EXPECT_EQ(spriteTags(again, sprite), spriteTags(names, sprite));
    }
}

TEST(NamesFile, RefusesWithTheLineAndTheReason) {
    const std::string longLine = "1 " + std::string(longestNamesLine, 'a');
    const std::string longName = "1 a" + std::string(longestSpriteName, 'b');
    std::string manyTags = "1";
    for (std::size_t tag = 0; tag <= mostTagsOnALine; ++tag) {
        manyTags += " #t" + std::to_string(tag);
    }
    std::string manyLines;
    for (std::size_t line = 0; line <= mostNamesLines; ++line) {
        manyLines += "# a comment does not count\n1 #t\n";
    }
    std::string manyDifferentTags;
    for (std::size_t tag = 0; tag <= mostDifferentTags; ++tag) {
        manyDifferentTags += "1 #t" + std::to_string(tag) + "\n";
    }
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"knight 120\n", "line 1: 'knight' is not a sprite number or a range A-B"},
        {"# ok\n460 past\n", "line 2: 460 is past the last sprite, 459"},
        {"9-3 back\n", "line 1: the range 9-3 runs backwards"},
        {"1-2-3 x\n", "line 1: '1-2-3' is not a sprite number or a range A-B"},
        {"-1 x\n", "line 1: '-1' is not a sprite number or a range A-B"},
        {"99999999999 x\n", "line 1: '99999999999' is not a sprite number or a range A-B"},
        {"120-127\n", "line 1: '120-127' gives neither a name nor a tag"},
        {"5 sword shield\n", "line 1: 'shield' after the name 'sword': a line gives one name, and tags start with #"},
        {"5 7up\n", "line 1: '7up' is not a name: a letter, then up to 63 letters, digits, - _ or ."},
        {"5 sw/ord\n", "line 1: 'sw/ord' is not a name"},
        {"5 sword # the blade\n", "line 1: '#' is not a tag"},
        {"5 sword #a,b\n", "line 1: '#a,b' is not a tag"},
        {"5 kni\x1b[2Jght\n", "line 1: 'kni\\x1B[2Jght' is not a name"},
        {"5 s\xC3\xA9\n", "line 1: 's\xC3\xA9' is not a name"},
        {std::string("5 sword\0x\n", 10), "line 1: 'sword\\x00x' is not a name"},
        {longName, "line 1: '" + longName.substr(2) + "' is not a name"},
        {"1 a\n" + longLine, "line 2: longer than 1024 bytes"},
        {manyTags, "line 1: more than 16 tags"},
        {manyLines, "line 4098: more than 2048 lines of names and tags"},
        {manyDifferentTags, "line 257: more than 256 different tags in the file"},
        {"120-127 walk\n125-130 run\n", "line 2: sprite 125 is named on line 1 already; a sprite has one name"},
        {"5 sword\n5 blade\n", "line 2: sprite 5 is named on line 1 already"},
        {"5 sword\n6 sword\n", "line 2: the name 'sword' is given on line 1 already"},
        {"1-3 walk\n9 walk-2\n", "line 2: the name 'walk-2' is given on line 1 already"},
        {"9 walk-2\n1-3 walk\n", "line 2: the name 'walk-2' is given on line 1 already"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(refusal(c.text).find(c.message), std::string::npos) << refusal(c.text) << "\nnot\n" << c.message;
    }
}

TEST(NamesFile, TagsMayOverlapNamesAndEachOther) {
    // walk-4 lies past the run of three, so it is a name of its own.
    const SpriteNames names = readNamesText("1-3 walk\n2 #hurt\n0-9 #all\n1-3 #all\n4 walk-4\n", lastSprite);
    EXPECT_EQ(spriteName(names, 2), "walk-2");
    EXPECT_EQ(spriteTags(names, 2), (std::vector<std::string>{"hurt", "all"}));
    EXPECT_EQ(spritesCalled(names, "#all")->size(), 10u);
    EXPECT_EQ(spritesCalled(names, "walk-4"), std::vector<int>{4});
}

}  // namespace
