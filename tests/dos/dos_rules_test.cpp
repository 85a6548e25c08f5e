// The DOS rules shared by every program, with nothing of the host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/rules/dos_names.h"

namespace {

TEST(DosNames, OnlyAsciiLettersFold) {
    EXPECT_EQ(asciiUpperCased("Sprites.sqz [\xE9]"), "SPRITES.SQZ [\xE9]");
    EXPECT_EQ(asciiLowerCased("DIET.EXE @Z"), "diet.exe @z");
    EXPECT_TRUE(sameNameIgnoringCase("Mok2.pal", "MOK2.PAL"));
    // A name that is only a prefix of the other does not match.
    EXPECT_FALSE(sameNameIgnoringCase("Mok2.pal", "MOK2.PA"));
    EXPECT_FALSE(sameNameIgnoringCase("\xE9", "\xC9")) << "no letters beyond ASCII";
}

TEST(DosNames, TheExactSpellingComesFirstThenByteOrder) {
    const std::vector<std::string> entries = {"sprites.SQZ", "Other", "SPRITES.SQZ", "Sprites.sqz", "sprites.sqz"};
    // The exact spelling leads although byte order would put it second. In the rest, capitals sort
    // before small letters, so "SPRITES.SQZ" precedes "sprites.SQZ", which precedes "sprites.sqz";
    // "Other" is dropped.
    EXPECT_EQ(spellingsOf(entries, "Sprites.sqz"),
              (std::vector<std::string>{"Sprites.sqz", "SPRITES.SQZ", "sprites.SQZ", "sprites.sqz"}));
    EXPECT_EQ(spellingsOf(entries, "SPRITES.m2"), std::vector<std::string>{});
}

}  // namespace
