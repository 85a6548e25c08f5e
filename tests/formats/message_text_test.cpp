// The one rule by which a message quotes a file's bytes: what a terminal
// would act on is written as \xNN, what it shows stays as it is, and the
// rule applied twice changes nothing more.

#include <gtest/gtest.h>

#include <string>

#include "formats/format_error.h"
#include "formats/game/message_text.h"

namespace {

using namespace std::string_literals;

TEST(MessageText, WhatATerminalWouldActOnIsEscapedAndTheRestKept) {
    const struct {
        const char* why;
        std::string text;
        std::string printed;
    } cases[] = {
        {"plain ASCII", "S042P3.png: 32 × 14", "S042P3.png: 32 × 14"},
        {"a backslash, as Windows paths have", "edit\\S042.png", "edit\\S042.png"},
        {"ESC clearing the screen", "\x1B[2J", "\\x1B[2J"},
        {"a NUL inside a key", "S0\0\x1B"s, "S0\\x00\\x1B"},
        {"line ends and a tab", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
        {"DEL", "a\x7F", "a\\x7F"},
        {"the C1 escape U+009B, a CSI to some terminals",
         "\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"},
        {"the right-to-left override", "gnp.\xE2\x80\xAEpng", "gnp.\\xE2\\x80\\xAEpng"},
        {"letters of other scripts", "édition/スプライト", "édition/スプライト"},
        {"a byte that starts no character",
         "a\xFF"
         "b",
         "a\\xFFb"},
        {"a character cut short", "\xE2\x82", "\\xE2\\x82"},
        {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"a chunk type that lies, as PNG files may hold",
         "\x89\x08"
         "8M",
         "\\x89\\x088M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string printed = printable(c.text);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(printable(printed), printed) << "quoted twice";
    }
    EXPECT_EQ(printable("refused\n\x1B[2Jhint", LineEnds::kept), "refused\n\\x1B[2Jhint");
}

// Every reader's refusal goes through FormatError, which quotes for it.
TEST(MessageText, AFormatErrorQuotesItsReason) {
    const FormatError error("the \x1B[2J chunk");
    EXPECT_STREQ(error.what(), "the \\x1B[2J chunk");
}

}  // namespace
