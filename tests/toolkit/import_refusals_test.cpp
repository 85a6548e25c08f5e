// What import refuses, and that a refusal leaves the game folder byte for
// byte as it was: every picture is checked before anything is written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "formats/image_formats.h"
#include "toolkit/game_folder_fixture.h"
#include "toolkit/picture_fixtures.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// These are picture()'s default size, and the refusal messages expected below spell it out as 32 ×
// 14, so a change here has to be matched in those strings.
constexpr int spriteWidth = 32;  // sprite 42
constexpr int spriteHeight = 14;
// PNG's own colour type numbers for truecolour without and with alpha. They have to agree with the
// samples picture() pushes: three a pixel for the first, four for the second.
constexpr int rgbType = 2;
constexpr int rgbaType = 6;

// The refusals' list of what import reads, which follows the image-format table.
const std::string readFrom = "pictures are read from " + imageFormatNamesThat(&ImageFormatCan::read) + " files";

// The defaulted comparison needs all three channels to match; the palette searches below count and
// look up entries by it.
struct Colour {
    std::uint8_t red, green, blue;
    bool operator==(const Colour&) const = default;
};

// Shared ground for the import tests. SetUp keeps the palette bytes and a snapshot of the game
// folder; picture() builds PNGs from those palette colours, so a test decides exactly which pixel,
// size or name is wrong, and expectRefusedAndUntouched compares the folder with the snapshot
// afterwards. Test pictures go beside the game folder, not into it, so writing them leaves the
// comparison valid.
class ImportRefusals : public GameFolderTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, as the two reads after it need the game folder in
        // place.
        GameFolderTest::SetUp();
        bank = readFileBytes(gameFolder / "Mok2.pal");
        before = snapshot(gameFolder);
    }
    // Entry e of palette p as stored in Mok2.pal (blue, green, red, reserved).
    Colour colourOf(int palette, int entry) const {
        // A palette takes 16 entries of 4 bytes, 64 in all. Entry 2 of palette 3 starts at 3 * 64
        // + 2 * 4 = 200, so its red is byte 202, green 201 and blue 200. The index is not checked,
        // so callers must stay within the file's palettes.
        const std::size_t at = std::size_t(palette * 64 + entry * 4);
        return {bank[at + 2], bank[at + 1], bank[at]};
    }
    // The first entry whose colour no other entry of the palette has.
    int uniqueEntry(int palette) const {
        // The loop has no upper bound of its own: it relies on the palette having at least one
        // colour that a single entry holds.
        for (int e = 0;; ++e) {
            int same = 0;
            // The entry is compared with itself too, so a unique colour scores 1, not 0. With
            // colours A, A, B the first two entries score 2 and entry 2 is returned.
            for (int other = 0; other < 16; ++other) same += colourOf(palette, other) == colourOf(palette, e);
            if (same == 1) return e;
        }
    }
    // An RGB(A) PNG of the size, all one unique colour of the palette, with one pixel set apart.
    std::vector<std::uint8_t> picture(int palette, int width = spriteWidth, int height = spriteHeight,
                                      std::optional<Colour> odd = std::nullopt, bool transparentOdd = false) const {
        // A unique colour is used so that the picture can stand for one palette index only; a test
        // can then predict the index each plain pixel gets.
        PngRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        recipe.colourType = transparentOdd ? rgbaType : rgbType;
        for (int i = 0; i < width * height; ++i) {
            // The odd colour goes in only when one is given. With transparentOdd alone, the pixel
            // would keep the palette's colour and differ by its alpha.
            const Colour c = i == oddPixel && odd ? *odd : colourOf(palette, uniqueEntry(palette));
            recipe.samples.insert(recipe.samples.end(), {c.red, c.green, c.blue});
            if (transparentOdd) {
                // Alpha is 0 for the odd pixel and 255 for the others, so exactly one pixel is
                // transparent.
                recipe.samples.push_back(i == oddPixel ? 0 : 255);
            }
        }
        return makePng(recipe);
    }
    // A colour in none of palette p's 16 entries.
    Colour strayColour(int palette) const {
        // The candidates run (1, 3, 7), (2, 6, 14) and so on, each with a different red. Sixteen
        // entries can rule out at most sixteen of them, so the search ends by v = 17, where the
        // largest channel is 119 and nothing has wrapped.
        for (std::uint8_t v = 1;; ++v) {
            const Colour c{v, std::uint8_t(v * 3), std::uint8_t(v * 7)};
            bool used = false;
            for (int e = 0; e < 16; ++e) used = used || colourOf(palette, e) == c;
            if (!used) return c;
        }
    }
    // Exit status 1 is a refusal of the input, as against 2 for a command line that makes no
    // sense. The text is matched as a part, so a caller gives only the piece of the message it
    // cares about.
    void expectRefusedAndUntouched(const ProgramResult& result, const std::string& says) {
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_THAT(result.standardError, HasSubstr(says));
        EXPECT_THAT(result.standardError, HasSubstr("nothing was written"));
        EXPECT_EQ(snapshot(gameFolder), before);
    }

    // The index counts along rows of spriteWidth, 2 * 32 + 3 = 67, so it means x 3, y 2 only at
    // that width. An 8 × 8 picture has 64 pixels and never reaches it.
    static constexpr int oddPixel = 2 * spriteWidth + 3;  // x 3, y 2
    // Read once in SetUp, so colourOf() keeps giving the colours the test started with, even after
    // an import.
    std::vector<std::uint8_t> bank;
    // The folder as SetUp found it. A test that changes the folder itself must take this again
    // before it expects a refusal to leave things alone.
    FolderSnapshot before;
};

TEST_F(ImportRefusals, EachRefusalNamesTheFileAndWhyAndWritesNothing) {
    const Colour stray = strayColour(3);
    std::vector<std::uint8_t> damaged = picture(3);
    // PNG's closing IEND chunk is 12 bytes long, so cutting 30 also takes 18 bytes of what
    // precedes it. The signature at the front stays, and the file is still known as a PNG.
    damaged.resize(damaged.size() - 30);
    // Exactly room for the hash sign, six hex digits and the closing NUL: a stray colour of (1, 3,
    // 7) would read #010307.
    char strayText[8];
    std::snprintf(strayText, sizeof strayText, "#%02X%02X%02X", stray.red, stray.green, stray.blue);

    // The file name serves both to write the bytes and as the import argument, while the expected
    // text doubles as the trace label that tells which case failed.
    const struct {
        const char* file;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> options;
        std::string says;
    } cases[] = {
        {"S042P3.png", picture(3, 64, 30), {}, "S042P3.png: 64 × 30, sprite 42 is 32 × 14"},
        {"S042P3.png",
         picture(3, spriteWidth, spriteHeight, stray),
         {},
         std::string("S042P3.png: x 3, y 2: colour ") + strayText + " is not in palette 3"},
        {"S042P3.png",
         picture(3, spriteWidth, spriteHeight, Colour{0, 0, 0}, true),
         {},
         "S042P3.png: x 3, y 2: the pixel is transparent; --transparent N"},
        {"hero.png", picture(3), {}, "hero.png: not a sprite's file name"},
        {"S460P3.png", picture(3), {}, "S460P3.png: no sprite 460"},
        {"S042.png", picture(3), {}, "S042.png: the name gives no palette"},
        {"S042P3.png", damaged, {}, "S042P3.png: not a readable PNG file"},
        // A file is known by its first bytes, whatever its name says.
        {"S042P3.bmp", picture(3), {}, "S042P3.bmp: a PNG file, not a BMP one; name it S042P3.png"},
        {"S042P3.png",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'},
         {},
         "S042P3.png: a JPEG file, not a PNG one; " + readFrom},
        {"S042P3.png",
         {'\x1B', '[', '2', 'J', 1, 2, 3, 4, 5, 6},
         {},
         "S042P3.png: not a PNG file, nor a picture of any kind known here"},
        {"S042P3.png", {}, {}, "S042P3.png: not a readable PNG file: the file ends early"},
        {"S042P3.ppm",
         {'P', '6', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 0, 0, 0},
         {},
         "S042P3.ppm: PPM files are written, not read back; " + readFrom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        writeFileBytes(c.file, c.bytes);
        std::vector<std::string> arguments{"import", "-C", "game"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(c.file);
        expectRefusedAndUntouched(toolkit(arguments), c.says);
        // Each case starts without the picture of the one before it, as several reuse the same
        // name.
        fs::remove(c.file);
    }
}

// A sheet's picture is read by what its bytes are when its name gives no
// format, and a format that is only written is refused, not read.
TEST_F(ImportRefusals, ASheetIsReadByItsBytesAndAWriteOnlyFormatIsRefused) {
    // One frame covers the whole of sprite 42 and the palette is fixed, so only the image name and
    // the bytes behind it vary. The name is put into the JSON as it is, so it must hold nothing
    // that JSON would need escaped.
    const auto writeAtlas = [](const std::string& file, const std::string& image) {
        const std::string text =
            "{\"frames\": {\"S042\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 32, \"h\": 14}}},"
            " \"meta\": {\"image\": \"" +
            image + "\", \"palette\": 3}}";
        writeFileBytes(file, {text.begin(), text.end()});
    };
    // The PPM comes from the toolkit itself, so its refusal is about the format and cannot be put
    // down to a damaged file.
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "look.ppm", "--sprites", "42", "--palette", "3"}).exitStatus, 0);
    writeAtlas("look.json", "look.ppm");
    expectRefusedAndUntouched(toolkit({"import", "-C", "game", "--sheet", "look.json"}),
                              "look.ppm: PPM files are written, not read back");

    // These bytes begin like no picture and .dat promises no format, so the message cannot say
    // which kind was expected, as it does for a .png name.
    writeFileBytes("odd.dat", {'\x1B', ']', '0', ';', 'x', '\a'});
    writeAtlas("odd.json", "odd.dat");
    expectRefusedAndUntouched(toolkit({"import", "-C", "game", "--sheet", "odd.json"}),
                              "odd.dat: not a picture of any kind known here; " + readFrom);

    // No name at all is refused as no name is, not taken as a sheet that already matches.
    writeAtlas("unnamed.json", "");
    expectRefusedAndUntouched(toolkit({"import", "-C", "game", "--sheet", "unnamed.json"}),
                              "unnamed.json: meta.image is empty; it must name the sheet's picture");

    // The counterpart that succeeds: PNG bytes under a name that says nothing. It has to come
    // last, because the import changes the game folder and the snapshot in before no longer fits.
    writeFileBytes("sheet.dat", picture(3));
    writeAtlas("sheet.json", "sheet.dat");
    const ProgramResult read = toolkit({"import", "-C", "game", "--sheet", "sheet.json"});
    EXPECT_EQ(read.exitStatus, 0) << read.standardError;
    EXPECT_THAT(read.standardOutput, HasSubstr("imported 1 sprite: 42"));
}

// Bytes from files (a PNG chunk's type, an atlas's keys and meta.image, file
// names) are quoted in the messages as \xNN: none reaches the terminal, and
// a NUL does not cut the line.
TEST_F(ImportRefusals, NoByteOfAFileReachesTheTerminalUnquoted) {
    // After the 8-byte PNG signature comes a chunk length of 0x7FFFFFFF, or 2147483647, and then a
    // chunk type that is a terminal's clear-screen sequence. That is why the message places the
    // chunk at byte 8.
    std::vector<std::uint8_t> lyingChunk = {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n',
                                            0x7F, 0xFF, 0xFF, 0xFF, 0x1B, '[',  '2',  'J'};
    // Padded to 40 bytes, the file has 24 left after the chunk's length and type, far short of
    // what the length claims.
    lyingChunk.resize(40, 0);
    writeFileBytes("S042P3.png", lyingChunk);
    const auto writeText = [](const std::string& file, const std::string& text) {
        writeFileBytes(file, {text.begin(), text.end()});
    };
    writeText("keys.json",
              "{\"frames\": {\"S0\\u0000\\u001b[2J\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}},"
              " \"meta\": {\"image\": \"sheet.png\", \"palette\": 3}}");
    writeText("image.json",
              "{\"frames\": {\"S042\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}},"
              " \"meta\": {\"image\": \"\\u001b]0;owned\\u0007.png\", \"palette\": 3}}");
    // The picture keys.json names does exist, so a missing file cannot be the reason for that
    // refusal.
    writeFileBytes("sheet.png", picture(3));
    // The last case names a file that is not there. Only its quoted name is expected, since the
    // point is how an argument is shown, not why it is refused.
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"S042P3.png"}, "S042P3.png: not a readable PNG file: the \\x1B[2J chunk at byte 8 claims"},
        // An atlas's strings are quoted by the same rule as a picture's bytes.
        {{"--sheet", "keys.json"}, "keys.json: frame \"S0\\x00\\x1B[2J\" names no sprite"},
        {{"--sheet", "image.json"}, "image.json: meta.image \"\\x1B]0;owned\\x07.png\" holds control characters"},
        {{"S042P3\x1B[2J.png"}, "S042P3\\x1B[2J.png: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> arguments{"import", "-C", "game"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = toolkit(arguments);
        expectRefusedAndUntouched(result, c.says);
        for (const char byte : result.standardError) {
            // The cast matters where char is signed: the bytes of a UTF-8 sign such as × would be
            // negative there and fail the comparison although they are harmless text.
            EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << int(byte);
        }
    }
}

TEST_F(ImportRefusals, OneBadFileAmongGoodOnesStopsThemAllAndEveryProblemIsListed) {
    // The good file is given first, so an import that wrote each file as soon as it had checked it
    // would already have changed the game.
    writeFileBytes("S042P3.png", picture(3));
    writeFileBytes("S043P3.png", picture(3, 8, 8));
    writeFileBytes("S044P3.png", picture(3, 8, 8));
    const ProgramResult result = toolkit({"import", "-C", "game", "S042P3.png", "S043P3.png", "S044P3.png"});
    expectRefusedAndUntouched(result, "S043P3.png: 8 × 8, sprite 43");
    EXPECT_THAT(result.standardError, HasSubstr("S044P3.png: 8 × 8, sprite 44"));
    EXPECT_THAT(result.standardError, HasSubstr("(2 problems)"));
    // A file with nothing wrong must not turn up among the problems, even though it is not
    // imported either.
    EXPECT_THAT(result.standardError, Not(HasSubstr("S042P3.png")));
}

// An atlas of many frames that name no sprite lists the first few and
// counts the rest in one line, as a picture's colours are; the refusal still
// counts every problem.
TEST_F(ImportRefusals, AnAtlasOfManyBadFramesIsReportedInAFewLines) {
    // The texts expected below follow from this number: 8 frames are listed one by one and 40 - 8
    // = 32 are counted in the closing line.
    constexpr int frames = 40;
    std::string atlas = "{\"frames\": {";
    for (int frame = 0; frame < frames; ++frame) {
        atlas += (frame == 0 ? "" : ", ") + std::string("\"f") + std::to_string(frame) +
                 "\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}";
    }
    atlas += "}, \"meta\": {\"image\": \"sheet.png\", \"palette\": 3}}";
    writeFileBytes("many.json", {atlas.begin(), atlas.end()});
    writeFileBytes("sheet.png", picture(3));
    const ProgramResult result = toolkit({"import", "-C", "game", "--sheet", "many.json"});
    expectRefusedAndUntouched(result, "many.json: and 32 more problems\n");
    EXPECT_THAT(result.standardError, HasSubstr("import refused (40 problems)"));
    std::size_t lines = 0;
    for (const char c : result.standardError) lines += c == '\n';
    // Eight lines for listed frames, one for the 32 others and one for the refusal itself.
    EXPECT_EQ(lines, 8u + 2u) << result.standardError;
}

// --palette N over a file's own P digit is said once, and a file refused
// only because it is in the colours of the palette its name gives is told
// to go without --palette, never to be repainted; a file in neither palette
// still gets the repaint options.
TEST_F(ImportRefusals, APaletteAskedOverTheNamesOwnIsSaidAndNoRepaintIsSuggestedForIt) {
    const auto inPalette = [this](int palette, const Colour& colour) {
        for (int e = 0; e < 16; ++e) {
            if (colourOf(palette, e) == colour) return true;
        }
        return false;
    };
    // picture(3) is painted wholly in this colour, so a palette that lacks it cannot take any
    // pixel of the file.
    const Colour own = colourOf(3, uniqueEntry(3));
    // Looks for the first palette from 0 to 9, other than 3, without that colour; if palette 0
    // holds it and 1 does not, the answer is 1. Reaching 10 means there is none, and the test
    // stops there instead of asking for a palette that does not exist.
    int other = 0;
    while (other < 10 && (other == 3 || inPalette(other, own))) ++other;
    ASSERT_LT(other, 10) << "the demo palettes all hold palette 3's colour";
    writeFileBytes("S042P3.png", picture(3));
    const std::string asked = std::to_string(other);
    const ProgramResult alone = toolkit({"import", "-C", "game", "--palette", asked, "S042P3.png"});
    expectRefusedAndUntouched(alone,
                              "--palette " + asked + " is taken over the palette the name gives: S042P3.png (3)");
    EXPECT_THAT(alone.standardError,
                HasSubstr("S042P3.png is in the palette its name gives; leave out --palette to take it so"));
    EXPECT_THAT(alone.standardError, Not(HasSubstr("--match nearest")));

    // A file whose odd pixel is in no palette at all.
    Colour stray = strayColour(4);
    // The stray colour must be missing from the palette asked for as well as from palette 4, or
    // one of them might fit. The two hold at most 32 colours and each new candidate has its own
    // red, so this ends by v = 33.
    for (std::uint8_t v = 1; inPalette(4, stray) || inPalette(other, stray); ++v) stray = {v, 200, std::uint8_t(v * 5)};
    writeFileBytes("S042P4.png", picture(4, spriteWidth, spriteHeight, stray));
    // The second file fits neither palette, so the repaint options appear again, while the first
    // still gets its own advice to leave out --palette.
    const ProgramResult both = toolkit({"import", "-C", "game", "--palette", asked, "S042P3.png", "S042P4.png"});
    expectRefusedAndUntouched(both, "taken over the palettes the names give: S042P3.png (3), S042P4.png (4)");
    EXPECT_THAT(both.standardError, HasSubstr("S042P3.png is in the palette its name gives; leave out --palette to "
                                              "take it so; --match nearest or --match dither would take the colours"));
}

TEST_F(ImportRefusals, TransparentPixelsAreTakenOnceTheyAreGivenAColour) {
    // The pixel's colour plays no part once its alpha is 0: the option decides the index it gets.
    writeFileBytes("S042P3.png", picture(3, spriteWidth, spriteHeight, Colour{9, 9, 9}, true));
    const ProgramResult result = toolkit({"import", "-C", "game", "--transparent", "0", "S042P3.png"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "back", "--sprites", "42", "--palette", "3"}).exitStatus, 0);
    // Pillow gives palette indices for an indexed picture, so the export is checked by number. The
    // first is the transparent pixel, now 0, and the second its plain neighbour, which keeps the
    // unique entry.
    const ProgramResult pixels = python(
        "from PIL import Image\n"
        "im = Image.open('back/S042P3.png')\n"
        "print(im.getpixel((3, 2)), im.getpixel((4, 2)))\n");
    EXPECT_EQ(pixels.standardOutput, "0 " + std::to_string(uniqueEntry(3)) + "\n") << pixels.standardError;
}

TEST_F(ImportRefusals, ReadOnlyGameFilesAreNotReplaced) {
    writeFileBytes("S042P3.png", picture(3));
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const char* file : {"Sprites.sqz", "Sprites.m2"}) {
        SCOPED_TRACE(file);
        // The game folder may hold only one of the two sprite files. The missing one is made here,
        // and the snapshot is taken again so that the new file does not count as a change by the
        // import.
        if (!fs::exists(gameFolder / file)) {
            writeFileBytes(gameFolder / file, unpackedSpriteData());
            before = snapshot(gameFolder);
        }
        fs::permissions(gameFolder / file, readOnly);
        expectRefusedAndUntouched(toolkit({"import", "-C", "game", "S042P3.png"}), std::string(file) + ": read-only");
        // Made writable again, so that in the next round only the other file can be the reason for
        // the refusal.
        fs::permissions(gameFolder / file, readOnly | fs::perms::owner_write);
    }
}

TEST_F(ImportRefusals, ADryRunCountsThePixelsAndWritesNothing) {
    writeFileBytes("S042P3.png", picture(3));
    const ProgramResult result = toolkit({"import", "-C", "game", "--dry-run", "S042P3.png"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    // MatchesRegex has to match the whole output, so this also proves that one line is all that is
    // printed. The count is left open, as it depends on the sprite's own pixels.
    EXPECT_THAT(result.standardOutput,
                testing::MatchesRegex("sprite 42 \\(S042P3.png\\): [0-9]+ pixels would change\n"));
    EXPECT_EQ(snapshot(gameFolder), before);
}

TEST_F(ImportRefusals, CommandLinesThatMakeNoSenseAreUsageErrors) {
    writeFileBytes("S042P3.png", picture(3));
    // Palettes end at 9 and palette indices at 15, so 10 and 16 are the first values out of range.
    // Neither a.json nor palette.gpl is written here, yet the status is 2 and not 1: the command
    // line is judged before its files are opened.
    const std::vector<std::string> cases[] = {
        {"import", "-C", "game"},
        {"import", "-C", "game", "--palette", "10", "S042P3.png"},
        {"import", "-C", "game", "--transparent", "16", "S042P3.png"},
        {"import", "-C", "game", "--sprites", "42", "--sheet", "a.json", "S042P3.png"},
        {"import-palette", "-C", "game", "palette.gpl"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProgramResult result = toolkit(arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_THAT(result.standardError, HasSubstr("mok2dump --help"));
        EXPECT_EQ(snapshot(gameFolder), before);
    }
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits count: "aa" is found
    // twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(ImportRefusals, EachFileIsNamedOnceAsGivenSoFilesOfOneNameInTwoFoldersAreToldApart) {
    fs::create_directories("a");
    fs::create_directories("b");
    writeFileBytes("a/S042P3.png", picture(3, 8, 8));
    writeFileBytes("b/S042P3.png", picture(3, spriteWidth, spriteHeight, strayColour(3)));
    // Four inputs fail in four ways: wrong size, stray colour, missing picture and missing sheet.
    // All have to come out of one run, each under its path as given.
    const ProgramResult result =
        toolkit({"import", "-C", "game", "a/S042P3.png", "b/S042P3.png", "c/S042P3.png", "--sheet", "d/sheet.json"});
    expectRefusedAndUntouched(result, "a/S042P3.png: 8 × 8, sprite 42 is 32 × 14");
    EXPECT_THAT(result.standardError, HasSubstr("b/S042P3.png: x 3, y 2: colour"));
    EXPECT_THAT(result.standardError, HasSubstr("c/S042P3.png: No such file or directory"));
    // Guards against a message that puts the path in front of a system error which already
    // contains it.
    EXPECT_EQ(occurrences(result.standardError, "c/S042P3.png"), 1u) << result.standardError;
    // A sheet that cannot be read is one more problem, not the end of the others.
    EXPECT_THAT(result.standardError, HasSubstr("d/sheet.json: No such file or directory\n"));
    EXPECT_THAT(result.standardError, HasSubstr("import refused (4 problems); nothing was written"));

    const ProgramResult palette = toolkit({"import-palette", "-C", "game", "--palette", "5", "sub/missing.gpl"});
    EXPECT_EQ(palette.exitStatus, 1);
    // Compared whole, not in part: with a single palette file the reason is the entire output,
    // without a count of problems.
    EXPECT_EQ(palette.standardError, "mok2dump: sub/missing.gpl: No such file or directory\n");
}

// Before, a folder read as 140 MB of nothing, a FIFO waited for ever and
// /dev/zero was read up to the size limit.
TEST_F(ImportRefusals, OnlyRegularFilesAreReadAndAnythingElseIsNamedWithTheReason) {
    fs::create_directory("S042P3.png");
    ASSERT_EQ(mkfifo("S043P3.png", 0600), 0);  // no writer: reading it would wait for ever
    // The message expected for this speaks of a device, so it is the link's target that is judged,
    // not the link.
    fs::create_symlink("/dev/zero", "S044P3.png");
    writeFileBytes("S045P3.png", {});
    // The limit of 134217728 bytes is 128 * 1024 * 1024, and 200000000 is above it. The refusal
    // states the file's size, so a change here must be made in the expected text too.
    fs::resize_file("S045P3.png", 200'000'000);  // sparse: no disk taken
    fs::create_directory("sheet.json");
    ASSERT_EQ(mkfifo("palette.gpl", 0600), 0);
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> says;
    } cases[] = {
        {{"import", "-C", "game", "S042P3.png", "S043P3.png", "S044P3.png", "S045P3.png"},
         {"S042P3.png: Is a directory", "S043P3.png: not a regular file but a FIFO",
          "S044P3.png: not a regular file but a device",
          "S045P3.png: 200000000 bytes, more than the 134217728 the toolkit reads of such a file", "(4 problems)"}},
        {{"import", "-C", "game", "--sheet", "sheet.json"}, {"sheet.json: Is a directory\n", "(1 problem)"}},
        {{"import-palette", "-C", "game", "--palette", "1", "palette.gpl"},
         {"mok2dump: palette.gpl: not a regular file but a FIFO\n"}},
    };
    // The first command has four bad inputs at once, so each of its texts is looked for separately
    // in the same output.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ProgramResult result = toolkit(c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        for (const std::string& says : c.says) {
            EXPECT_THAT(result.standardError, HasSubstr(says));
        }
        EXPECT_EQ(snapshot(gameFolder), before);
    }
}

// export --scale K, edited in whole K x K blocks, comes back at the sprite's
// size; a block of two colours is named, with what to do.
TEST_F(ImportRefusals, AScaledExportIsTakenBackWhenItIsAnExactEnlargement) {
    ASSERT_EQ(
        toolkit({"export", "-C", "game", "-o", "big", "--sprites", "42", "--palette", "3", "--scale", "4"}).exitStatus,
        0);
    const ProgramResult unchanged = toolkit({"import", "-C", "game", "big/S042P3.png"});
    ASSERT_EQ(unchanged.exitStatus, 0) << unchanged.standardError;
    EXPECT_THAT(unchanged.standardOutput, HasSubstr("nothing changed"));

    // Paints the box with the index after the one at (20, 8), wrapping from 15 to 0, so the new
    // value is sure to differ. Pillow leaves out a box's right and lower edges, hence (21, 9, 22,
    // 10) is a single pixel.
    const auto paint = [this](const std::string& box) {
        const ProgramResult painted = python(
            "from PIL import Image\n"
            "im = Image.open('big/S042P3.png')\n"
            "im.load()\n"
            "new = (im.getpixel((20, 8)) + 1) % 16\n"
            "im.paste(new, " +
            box +
            ")\n"
            "im.save('big/S042P3.png')\n");
        // Inside a lambda a failed ASSERT leaves only the lambda; the test itself goes on.
        ASSERT_EQ(painted.exitStatus, 0) << painted.standardError;
    };
    paint("(21, 9, 22, 10)");  // one pixel of the block of sprite pixel 5, 2
    // The snapshot from SetUp still fits here, since the first import reported that nothing
    // changed. At scale 4 pixel (21, 9) belongs to sprite pixel 21 / 4 = 5, 9 / 4 = 2.
    expectRefusedAndUntouched(toolkit({"import", "-C", "game", "big/S042P3.png"}),
                              "big/S042P3.png: 128 × 56, sprite 42 is 32 × 14: 4 times its size, as export --scale 4 "
                              "writes it, but pixel x 21, y 9 differs from the rest of its 4 × 4 block; edit whole "
                              "4 × 4 blocks, or shrink the picture to 32 × 14");
    // The first paint left (20, 8) alone, so the same new index is worked out again and now fills
    // the block, odd pixel included.
    paint("(20, 8, 24, 12)");  // the whole block
    const ProgramResult imported = toolkit({"import", "-C", "game", "big/S042P3.png"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_THAT(imported.standardOutput, HasSubstr("imported 1 sprite: 42"));
    // Importing the same picture once more finds no difference, which shows that the edit really
    // reached the game's data.
    ASSERT_EQ(toolkit({"import", "-C", "game", "--dry-run", "big/S042P3.png"}).standardOutput,
              "nothing would change\n");
}

// An indexed file that kept the palette's order is taken by its colour
// numbers; its transparent entries still stand for --transparent's index.
TEST_F(ImportRefusals, TheTransparentEntriesOfAnIndexedFileBecomeTheTransparentIndex) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--sprites", "42", "--palette", "3", "--transparent", "0"})
                  .exitStatus,
              0);
    // The copy keeps the indices as they were before the import, for the comparison at the end.
    fs::copy_file("out/S042P3.png", "before.png");
    const ProgramResult imported = toolkit({"import", "-C", "game", "--transparent", "5", "out/S042P3.png"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "after", "--sprites", "42", "--palette", "3"}).exitStatus, 0);
    // An old 0 must come back as 5 and every other index as it was, so 0, 7 becomes 5, 7. The
    // first value printed makes sure there was a 0 at all; without one the comparison would pass
    // and prove nothing.
    const ProgramResult compared = python(
        "from PIL import Image\n"
        "old = list(Image.open('before.png').getdata())\n"
        "new = list(Image.open('after/S042P3.png').getdata())\n"
        "print(sum(o == 0 for o in old) > 0, all(n == (5 if o == 0 else o) for o, n in zip(old, new)))\n");
    EXPECT_EQ(compared.standardOutput, "True True\n") << compared.standardError;
}

}  // namespace
