// The demo maker: its sprite data, palettes and the folder it writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "demo/canvas.h"
#include "demo/dos_program.h"
#include "demo/palettes.h"
#include "demo/planes.h"
#include "demo/shading.h"
#include "demo/sprite_art.h"
#include "diet/sha256.h"
#include "dos/diet/diet_codec.h"
#include "dos/rules/dos_names.h"
#include "dos/rules/mok2_version.h"
#include "sprites/catalogue.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

using namespace demo;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// Colour 0 is the background, so a pixel counts as drawn when it has any other colour.
int countDrawn(const Canvas& canvas) {
    return static_cast<int>(
        std::count_if(canvas.pixels.begin(), canvas.pixels.end(), [](std::uint8_t p) { return p != 0; }));
}

// Written out here rather than taken from spriteDataFileBytes, so a change to that constant does
// not move the expected size along with it.
constexpr std::size_t spriteDataBytes = 156984;

// Built on the first call and kept for the rest of the process; the callers share one table and
// get it as const, so no test can disturb another's.
const SpriteCatalogue& catalogue() {
    static const SpriteCatalogue built = [] {
        SpriteCatalogue c;
        buildCatalogue(c);
        return c;
    }();
    return built;
}

// Drawing and packing all 460 sprites is done once, on the first call, and the bytes are then
// shared by the tests that only read them.
const std::vector<std::uint8_t>& demoSpriteData() {
    static const std::vector<std::uint8_t> data = buildSpriteData(catalogue());
    return data;
}

// A view into data, not a copy: data must outlive it. subspan checks no bounds, so the entry's
// offset and length must lie inside data. A 16 x 11 sprite, for example, gives a view of 16 * 11 /
// 2 = 88 bytes.
std::span<const std::uint8_t> blockOf(const std::vector<std::uint8_t>& data, int index) {
    const SpriteEntry& entry = catalogue()[index];
    return std::span(data).subspan(static_cast<std::size_t>(entry.offset),
                                   static_cast<std::size_t>(spriteByteCount(entry)));
}

// Goes by way of the packed bytes rather than the drawing code's canvas, so the tests judge the
// picture that the data file really holds. Each call unpacks the block anew.
Canvas spriteFromData(int index) {
    const SpriteEntry& entry = catalogue()[index];
    return unpackPlanes(blockOf(demoSpriteData(), index), entry.width, entry.height);
}

// The usual luma weights, times 1000 to stay in whole numbers: brown AA5500 gives 299 * 170 + 587
// * 85 = 100725. The results are only good for comparing with each other.
int brightness(const Colour& c) { return 299 * c.red + 587 * c.green + 114 * c.blue; }

// Plots a single pixel and compares the whole block, so a bit that strays into a wrong byte or
// plane shows as well as one that is missing.
TEST(DemoPlanes, EachPixelLandsInItsPlaneBits) {
    struct Case {
        int width, height, x, y, colour;
        std::map<int, std::uint8_t> setBytes;  // byte index -> value; all other bytes 0
    };
    // A plane takes width / 8 * height bytes. In the 16 x 3 case that is 6: pixel (9, 1) lies in
    // byte 1 * 2 + 1 = 3 of its plane, at bit 0x80 >> 1 = 0x40, and colour 15 sets it in all four
    // planes, at bytes 3, 9, 15 and 21.
    const Case cases[] = {
        {8, 5, 0, 0, 5, {{0, 0x80}, {10, 0x80}}},                           // planes 0 and 2, first byte
        {8, 5, 7, 4, 8, {{19, 0x01}}},                                      // plane 3, last byte, rightmost bit
        {16, 3, 9, 1, 15, {{3, 0x40}, {9, 0x40}, {15, 0x40}, {21, 0x40}}},  // second byte of row 1
        {24, 2, 23, 1, 2, {{11, 0x01}}},                                    // plane 1 starts at byte 6
    };
    for (const Case& c : cases) {
        Canvas canvas = makeCanvas(c.width, c.height);
        plot(canvas, c.x, c.y, c.colour);
        // Four planes of one bit a pixel make half a byte a pixel, hence width * height / 2.
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(c.width * c.height / 2), 0);
        for (const auto& [at, value] : c.setBytes) {
            expected[static_cast<std::size_t>(at)] = value;
        }
        const std::vector<std::uint8_t> packed = packPlanes(canvas);
        EXPECT_EQ(packed, expected) << c.width << "x" << c.height << " pixel (" << c.x << "," << c.y << ") colour "
                                    << c.colour;
        // The way back is checked on the plotted pixel, so packing and unpacking must agree on the
        // order of the bits.
        EXPECT_EQ(pixelAt(unpackPlanes(packed, c.width, c.height), c.x, c.y), c.colour)
            << c.width << "x" << c.height << " pixel (" << c.x << "," << c.y << ")";
    }
}

// Draws the sprites a second time, packs each by itself and compares it with the slice at its
// catalogue offset, so a shifted or swapped block is reported by its sprite number.
TEST(DemoSprites, DataHoldsEverySpriteAtItsCatalogueOffset) {
    const std::vector<std::uint8_t>& data = demoSpriteData();
    // Must hold before the loop runs: blockOf does not check that an entry lies inside the data,
    // so shorter data would be read past its end.
    ASSERT_EQ(data.size(), spriteDataBytes);
    const std::vector<Canvas> sprites = drawDemoSprites(catalogue());
    ASSERT_EQ(sprites.size(), static_cast<std::size_t>(spriteCount));
    for (int i = 0; i < spriteCount; ++i) {
        const Canvas& sprite = sprites[static_cast<std::size_t>(i)];
        // The byte count alone would not catch a wrong shape: 8 x 8 and 16 x 4 both pack into 32
        // bytes.
        ASSERT_EQ(sprite.width, catalogue()[i].width) << "sprite " << i;
        ASSERT_EQ(sprite.height, catalogue()[i].height) << "sprite " << i;
        const std::vector<std::uint8_t> block = packPlanes(sprite);
        const std::span<const std::uint8_t> stored = blockOf(data, i);
        // With both ends given, std::equal compares the lengths too, so a block that is only the
        // beginning of the other does not pass.
        ASSERT_TRUE(std::equal(block.begin(), block.end(), stored.begin(), stored.end())) << "sprite " << i;
    }
}

// Every picture has something on it, with an outline and shading: never a
// blank or a flat patch.
// The demo's archive is the packer's largest everyday input; a faster search
// must pack it into the same bytes, or every demo folder's archive changes.
TEST(DemoSprites, TheArchiveIsPackedIntoTheBytesItAlwaysHad) {
    // This local hides the helper function of the same name, so the data here is built afresh and
    // not taken from the shared copy.
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const std::vector<std::uint8_t> data = buildSpriteData(catalogue);
    // The packer's input is pinned first, and the test stops if it differs. A mismatch in the
    // second digest therefore points at the packer and not at the pictures.
    ASSERT_EQ(diet::testing::sha256Hex(data), "08ba18f07f610f3ce543fd4ebcf2911929c96cb612fc7cf0cd1e4e1ae886e88b")
        << "the demo's pictures changed: its archive's digest below is to be recorded again";
    EXPECT_EQ(diet::testing::sha256Hex(diet::compressToFile(data)),
              "7b4d261fe2a53aa654360dde07ef3f078c81f654aad5076927dbe8a4dd76f06f");
}

TEST(DemoSprites, EverySpriteIsDrawnInSeveralColours) {
    for (int i = 0; i < spriteCount; ++i) {
        const Canvas sprite = spriteFromData(i);
        std::set<int> colours(sprite.pixels.begin(), sprite.pixels.end());
        // The background is not counted, so the three colours asked for below are three colours of
        // paint.
        colours.erase(0);
        EXPECT_GE(colours.size(), 3u) << "sprite " << i;
        // At least one pixel in eight must be painted: a 16 x 11 sprite has 176 pixels and needs
        // 22. Multiplying the count by 8 avoids a division that would round.
        EXPECT_GE(countDrawn(sprite) * 8, sprite.width * sprite.height) << "sprite " << i << " is mostly empty";
    }
}

TEST(DemoSprites, AllSixteenColoursAreUsedAcrossTheSet) {
    // Counts sprites, not pixels: the set below holds a colour once however often the sprite uses
    // it. Colour 0 is counted like the others.
    std::array<int, 16> spritesUsing{};
    for (int i = 0; i < spriteCount; ++i) {
        const Canvas sprite = spriteFromData(i);
        const std::set<int> colours(sprite.pixels.begin(), sprite.pixels.end());
        for (const int colour : colours) {
            // The colour is used as an index without a check, which relies on unpacked pixels
            // being 0 to 15, as four planes can give no more.
            ++spritesUsing[static_cast<std::size_t>(colour)];
        }
    }
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_GE(spritesUsing[static_cast<std::size_t>(colour)], 10) << "colour " << colour;
    }
}

// Compared where either has paint, so a shared empty background does not count.
TEST(DemoSprites, LookingAlikeCountsOnlyPaintedPixels) {
    // Pins the threshold from both sides: 16 of 20 is still alike, 15 of 20 (75%) no longer.
    struct Case {
        const char* what;
        int sameOfTwenty;  // painted pixels that agree, of 20 painted in both
        bool alike;
    };
    const Case cases[] = {{"all the same", 20, true}, {"16 of 20 (80%)", 16, true}, {"15 of 20", 15, false}};
    for (const Case& c : cases) {
        Canvas first = makeCanvas(16, 16), second = makeCanvas(16, 16);  // 236 background pixels in both
        // The 20 pixels fill row 0 and the first four columns of row 1: k = 16 lands on (0, 1).
        // Where the two are to differ, the second gets colour 4 and not 0, so the pixel stays
        // painted in both and the total stays 20.
        for (int k = 0; k < 20; ++k) {
            plot(first, k % 16, k / 16, 3);
            plot(second, k % 16, k / 16, k < c.sameOfTwenty ? 3 : 4);
        }
        EXPECT_EQ(looksAlike(first, second), c.alike) << c.what;
    }
    // Both canvases have 64 pixels, so a comparison of the pixel arrays alone could not tell them
    // apart.
    EXPECT_FALSE(looksAlike(makeCanvas(8, 8), makeCanvas(16, 4))) << "sizes differ";
}

// Equal sizes are where copies would hide: 16 x 11 letters, 24 x 9 labels.
TEST(DemoSprites, NoTwoSpritesOfOneSizeLookAlike) {
    for (int a = 0; a < spriteCount; ++a) {
        // Starting after a takes each pair once and keeps a sprite from being compared with
        // itself.
        for (int b = a + 1; b < spriteCount; ++b) {
            // The sizes are compared first because they come straight from the table, while
            // spriteFromData unpacks two whole blocks for each pair that gets past this point.
            if (catalogue()[a].width != catalogue()[b].width || catalogue()[a].height != catalogue()[b].height) {
                continue;
            }
            EXPECT_FALSE(looksAlike(spriteFromData(a), spriteFromData(b))) << "sprites " << a << " and " << b;
        }
    }
}

TEST(DemoPalettes, TenPalettesInBmpColourTableOrderClassicColoursFirst) {
    const std::vector<std::uint8_t> bytes = demoPaletteBankBytes(demoPalettes());
    // 10 palettes of 16 colours at 4 bytes each.
    ASSERT_EQ(bytes.size(), 640u);
    // blue, green, red of the 16 classic colours, brown being AA5500.
    constexpr std::array<std::array<std::uint8_t, 3>, 16> classic{{
        {0x00, 0x00, 0x00},
        {0xAA, 0x00, 0x00},
        {0x00, 0xAA, 0x00},
        {0xAA, 0xAA, 0x00},
        {0x00, 0x00, 0xAA},
        {0xAA, 0x00, 0xAA},
        {0x00, 0x55, 0xAA},
        {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55},
        {0xFF, 0x55, 0x55},
        {0x55, 0xFF, 0x55},
        {0xFF, 0xFF, 0x55},
        {0x55, 0x55, 0xFF},
        {0xFF, 0x55, 0xFF},
        {0x55, 0xFF, 0xFF},
        {0xFF, 0xFF, 0xFF},
    }};
    // Only the first palette has to be the classic one. Its entries are blue, green, red and a
    // reserved byte, so brown, colour 6, stands at bytes 24 to 26 as 00 55 AA.
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(bytes[4 * k], classic[k][0]) << "blue of colour " << k;
        EXPECT_EQ(bytes[4 * k + 1], classic[k][1]) << "green of colour " << k;
        EXPECT_EQ(bytes[4 * k + 2], classic[k][2]) << "red of colour " << k;
    }
    // Starts at the fourth byte and goes on in steps of 4 through the whole bank, so the reserved
    // bytes of all ten palettes are covered.
    for (std::size_t at = 3; at < bytes.size(); at += 4) {
        EXPECT_EQ(bytes[at], 0) << "reserved byte at " << at;
    }
    // A set drops equal entries, so it reaches a size of 10 only if no two of the 64-byte palettes
    // are the same.
    std::set<std::vector<std::uint8_t>> distinct;
    for (std::size_t p = 0; p < 10; ++p) {
        distinct.insert(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(64 * p),
                                                  bytes.begin() + static_cast<long>(64 * p + 64)));
    }
    EXPECT_EQ(distinct.size(), 10u);
}

// The sprites' outlines, bodies and highlights must read in every palette,
// not only in the classic one they were drawn for.
TEST(DemoPalettes, EveryShadingRampKeepsItsOrderOfBrightness) {
    const auto palettes = demoPalettes();
    for (std::size_t p = 0; p < palettes.size(); ++p) {
        // Walks the materials by number, which needs their values to run from 0 to materialCount -
        // 1 without a gap.
        for (int m = 0; m < materialCount; ++m) {
            const Ramp ramp = rampOf(static_cast<Material>(m));
            const Palette& palette = palettes[p];
            // A ramp holds colour numbers, which are the same in every palette; what they look
            // like is taken from the palette in hand.
            const int outline = brightness(palette[static_cast<std::size_t>(ramp.outline)]);
            const int base = brightness(palette[static_cast<std::size_t>(ramp.base)]);
            const int light = brightness(palette[static_cast<std::size_t>(ramp.light)]);
            const int background = brightness(palette[0]);
            // The outline must be strictly darker than the base, but the highlight may be as
            // bright as the base. Against the background any difference will do, so on a light
            // background a darker outline passes too.
            EXPECT_LT(outline, base) << "palette " << p << " material " << m;
            EXPECT_LE(base, light) << "palette " << p << " material " << m;
            EXPECT_NE(outline, background) << "palette " << p << " material " << m << ": outline vanishes";
        }
    }
}

// Each test works in a scratch folder of its own, entered before it and left after it; the
// relative paths in the tests start from there.
class DemoFolder : public ::testing::Test {
protected:
    void SetUp() override { scratch = enterScratchDir(); }
    void TearDown() override { leaveScratchDir(scratch); }

    // The exit status is left for the caller to check, since several tests expect a refusal. No
    // working folder is set, so folder arguments are given relative to the test's own.
    static ProgramResult makeDemo(const fs::path& program, const std::vector<std::string>& arguments) {
        ProgramRun run;
        run.program = program;
        run.arguments = arguments;
        return runProgram(run);
    }

    ScratchDir scratch;
};

TEST_F(DemoFolder, HoldsTheArchivePalettesAndDecompressorAndNothingElse) {
    // Neither made nor made/here exists yet, so the program has to create both levels.
    const ProgramResult result = makeDemo(builtProgram("mok2demo"), {"made/here"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;

    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator("made/here")) {
        names.insert(entry.path().filename().string());
    }
    // The whole set is compared, so a temporary file left behind fails the test just as a missing
    // file does.
    EXPECT_EQ(names, (std::set<std::string>{"Diet.exe", "Mok2.pal", "Sprites.sqz"}));

    const std::vector<std::uint8_t> archive = readFileBytes("made/here/Sprites.sqz");
    EXPECT_EQ(diet::decompressFile(archive), demoSpriteData());
    EXPECT_LT(archive.size(), spriteDataBytes / 2) << "the pictures should compress well";
    EXPECT_EQ(readFileBytes("made/here/Mok2.pal"), demoPaletteBankBytes(demoPalettes()));

    // Diet.exe is a DOS program, so the interpreter runs the native tool for
    // it, as for the game's own; it is no host program, nor marked as one.
    EXPECT_EQ(fs::status("made/here/Diet.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    ProgramRun restore;
    restore.program = builtProgram("command");
    // The command says Diet without an extension, so the interpreter itself has to find Diet.exe
    // in the working folder. This shows that the three files work together and not only that each
    // is right alone.
    restore.arguments = {"/C", "Diet -OSprites.m2 -R Sprites.sqz"};
    restore.workingDir = "made/here";
    const ProgramResult restored = runProgram(restore);
    ASSERT_EQ(restored.exitStatus, 0) << restored.standardOutput << restored.standardError;
    EXPECT_EQ(readFileBytes("made/here/Sprites.m2"), demoSpriteData());
}

// What a DOS loader reads of the header: the signature, the image's size in
// pages, the header's size, and the entry point and stack inside the memory
// it gives; the code prints a '$'-ended line and ends through INT 21h.
TEST_F(DemoFolder, ItsDietExeIsAWholeDosProgram) {
    const std::vector<std::uint8_t> program = dosStandInProgram();
    // The header words read below reach up to byte 23, and the lambda checks no bounds, so a
    // shorter program has to stop the test here.
    ASSERT_GE(program.size(), 32u);
    // Header words are little-endian: the bytes 4D 5A would read as 5A4D.
    const auto word = [&](std::size_t at) { return program[at] | (program[at + 1] << 8); };
    EXPECT_EQ(program[0], 'M');
    EXPECT_EQ(program[1], 'Z');
    const std::size_t pages = word(4);
    const std::size_t lastPageBytes = word(2);
    // The page count includes a last page that may be only partly used, and 0 bytes in it means a
    // full one. A file of 600 bytes has 2 pages with 88 bytes in the last: 1 * 512 + 88 = 600.
    EXPECT_EQ((pages - 1) * 512 + (lastPageBytes == 0 ? 512 : lastPageBytes), program.size());
    EXPECT_EQ(word(6), 0) << "no relocations";
    // The header's size is given in paragraphs of 16 bytes. The image starts right behind it, and
    // the segments below are counted from that start.
    const std::size_t headerBytes = word(8) * 16u;
    ASSERT_LT(headerBytes, program.size());
    const std::size_t imageBytes = program.size() - headerBytes;
    // Word 22 is the starting code segment and word 20 the offset in it, so segment * 16 + offset
    // is a position in the image.
    EXPECT_LT(word(22) * 16u + word(20), imageBytes) << "the entry point lies in the image";
    // Word 10 is the least extra memory, in paragraphs, that the loader adds behind the image.
    // Equality is allowed because the stack pointer starts just past the top and the first push
    // goes below it.
    EXPECT_LE(word(14) * 16u + word(16), imageBytes + word(10) * 16u) << "the stack lies in the memory given";
    const std::span<const std::uint8_t> image(program.begin() + static_cast<std::ptrdiff_t>(headerBytes),
                                              program.end());
    EXPECT_EQ(image.back(), '$');
    const std::array<std::uint8_t, 5> endingCall = {0xB8, 0x01, 0x4C, 0xCD, 0x21};  // mov ax,4C01h; int 21h
    EXPECT_NE(std::search(image.begin(), image.end(), endingCall.begin(), endingCall.end()), image.end());
    // Ties the checks above to the file on disk: they were made on the bytes in memory, and the
    // folder must hold the same ones.
    ASSERT_EQ(makeDemo(builtProgram("mok2demo"), {"made"}).exitStatus, 0);
    EXPECT_EQ(readFileBytes("made/Diet.exe"), program);
}

TEST_F(DemoFolder, EveryRunWritesTheSameBytes) {
    ASSERT_EQ(makeDemo(builtProgram("mok2demo"), {"first"}).exitStatus, 0);
    ASSERT_EQ(makeDemo(builtProgram("mok2demo"), {"second"}).exitStatus, 0);
    // The third run finds two files of its own and one missing. It must succeed without --force
    // and leave the folder the same as one made in a single run.
    fs::remove("first/Mok2.pal");
    ASSERT_EQ(makeDemo(builtProgram("mok2demo"), {"first"}).exitStatus, 0) << "over a folder of its own";
    for (const char* name : {"Sprites.sqz", "Mok2.pal", "Diet.exe"}) {
        EXPECT_EQ(readFileBytes(fs::path("first") / name), readFileBytes(fs::path("second") / name)) << name;
    }
}

TEST_F(DemoFolder, AGameFileItDidNotMakeIsLeftAloneUnlessForced) {
    ASSERT_EQ(makeDemo(builtProgram("mok2demo"), {"own"}).exitStatus, 0);
    struct Case {
        const char* name;  // a file of someone else's, in any case
        const char* own;   // the name the maker gives it
    };
    const Case cases[] = {
        {"Diet.exe", "Diet.exe"}, {"SPRITES.SQZ", "Sprites.sqz"}, {"mok2.pal", "Mok2.pal"}, {"MOK2.PAL", "Mok2.pal"}};
    for (const Case& c : cases) {
        fs::remove_all("game");
        fs::copy("own", "game");
        // Takes away the demo's own file under whatever spelling it has. Where names are
        // case-sensitive, it would otherwise stand beside the foreign one and the folder would
        // hold both.
        for (const auto& entry : fs::directory_iterator("game")) {
            if (sameNameIgnoringCase(entry.path().filename().string(), c.name)) fs::remove(entry.path());
        }
        writeFileBytes(fs::path("game") / c.name, {'r', 'e', 'a', 'l'});
        fs::remove("game/Sprites.sqz");  // one to make, so a refusal that writes anything shows
        // Names mapped to contents: comparing two such maps finds a file that was added, removed,
        // renamed or changed.
        std::map<std::string, std::vector<std::uint8_t>> before;
        for (const auto& entry : fs::directory_iterator("game")) before[entry.path().filename()] = readFileBytes(entry);

        const ProgramResult refused = makeDemo(builtProgram("mok2demo"), {"game"});
        EXPECT_NE(refused.exitStatus, 0) << c.name;
        EXPECT_THAT(refused.standardError, HasSubstr(c.name)) << c.name;
        // The refusal has to name the way out as well as the file in the way.
        EXPECT_THAT(refused.standardError, HasSubstr("--force")) << c.name;
        std::map<std::string, std::vector<std::uint8_t>> after;
        for (const auto& entry : fs::directory_iterator("game")) after[entry.path().filename()] = readFileBytes(entry);
        EXPECT_EQ(after, before) << c.name << ": nothing touched";

        const ProgramResult forced = makeDemo(builtProgram("mok2demo"), {"--force", "game"});
        EXPECT_EQ(forced.exitStatus, 0) << c.name << forced.standardError;
        // Replaced under the spelling that was there, not beside it.
        EXPECT_EQ(readFileBytes(fs::path("game") / c.name), readFileBytes(fs::path("own") / c.own)) << c.name;
        // Three entries and no more: the missing archive was made again, and no second spelling or
        // temporary file was added.
        EXPECT_EQ(std::distance(fs::directory_iterator("game"), fs::directory_iterator()), 3) << c.name;
    }
}

// --force replaces what stands under a game file's name with a regular file
// of its own: what a link there led to, out of the folder or onto another
// game file, keeps its bytes.
TEST_F(DemoFolder, ForcedItReplacesALinkAndNeverWritesThroughIt) {
    ASSERT_EQ(makeDemo(builtProgram("mok2demo"), {"own"}).exitStatus, 0);
    const std::vector<std::uint8_t> notes{'n', 'o', 't', 'e', 's'};
    struct Case {
        const char* what;
        const char* name;
        const char* leadsTo;  // from the game folder
        bool hard;
    };
    // The cases differ in what writing through the link would do: change a file outside, create
    // one there, or change bytes shared under two names.
    const Case cases[] = {
        {"a link out of the folder", "Mok2.pal", "../notes.txt", false},
        {"a link to nothing yet", "Mok2.pal", "../made-by-the-demo.pal", false},
        {"a hard link to a file outside", "Sprites.sqz", "../notes.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("game");
        fs::copy("own", "game");
        writeFileBytes("notes.txt", notes);
        fs::remove(fs::path("game") / c.name);
        if (c.hard) {
            // The two calls read their target differently. A hard link's is resolved at once from
            // the current folder, so it needs the game/ in front; a symbolic link keeps the text
            // as given and is resolved from the folder it stands in.
            fs::create_hard_link(fs::path("game") / c.leadsTo, fs::path("game") / c.name);
        } else {
            fs::create_symlink(c.leadsTo, fs::path("game") / c.name);
        }
        const ProgramResult refused = makeDemo(builtProgram("mok2demo"), {"game"});
        EXPECT_EQ(refused.exitStatus, 1) << "a link is not a file it made";
        EXPECT_THAT(refused.standardError, HasSubstr(c.name));

        const ProgramResult forced = makeDemo(builtProgram("mok2demo"), {"--force", "game"});
        EXPECT_EQ(forced.exitStatus, 0) << forced.standardError;
        EXPECT_EQ(readFileBytes("notes.txt"), notes);
        // Opening a dangling link for writing would create its target, so this file's appearing
        // would mean that the link was followed.
        EXPECT_FALSE(fs::exists("made-by-the-demo.pal"));
        for (const char* file : {"Sprites.sqz", "Mok2.pal", "Diet.exe"}) {
            const fs::path made = fs::path("game") / file;
            // symlink_status looks at the name itself, where status would follow a link and report
            // the regular file behind it. A link count of 1 shows that the file no longer shares
            // its bytes with notes.txt.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made)) && fs::hard_link_count(made) == 1) << file;
            EXPECT_EQ(readFileBytes(made), readFileBytes(fs::path("own") / file)) << file;
        }
    }
}

// The three files are one folder: a name that cannot take its file (a
// folder there) leaves every game file as it was, with --force too.
TEST_F(DemoFolder, ItWritesAllThreeGameFilesOrNone) {
    ASSERT_EQ(makeDemo(builtProgram("mok2demo"), {"own"}).exitStatus, 0);
    // Each of the three names is blocked in turn, so the promise is tested whichever of the files
    // the program comes to first.
    for (const char* blocked : {"Sprites.sqz", "Mok2.pal", "Diet.exe"}) {
        SCOPED_TRACE(blocked);
        fs::remove_all("game");
        fs::create_directory("game");
        // Someone else's files under the other names, which --force would replace.
        for (const char* other : {"Sprites.sqz", "Mok2.pal", "Diet.exe"}) {
            if (std::string_view(other) != blocked) writeFileBytes(fs::path("game") / other, {'r', 'e', 'a', 'l'});
        }
        fs::create_directory(fs::path("game") / blocked);
        // Something inside the blocking folder, so that its being emptied or replaced would show
        // in the comparison.
        writeFileBytes(fs::path("game") / blocked / "inside", {'k', 'e', 'e', 'p'});
        std::map<std::string, std::vector<std::uint8_t>> before;
        for (const auto& entry : fs::recursive_directory_iterator("game")) {
            // A folder has no bytes to read and goes in with empty contents; its path in the map
            // still shows that it is there.
            before[entry.path().string()] = entry.is_directory() ? std::vector<std::uint8_t>{} : readFileBytes(entry);
        }
        const ProgramResult forced = makeDemo(builtProgram("mok2demo"), {"--force", "game"});
        EXPECT_EQ(forced.exitStatus, 1);
        // Compared in full, so the message must name the blocked file, give the system's reason
        // and say that the folder is unchanged.
        EXPECT_EQ(forced.standardError,
                  "mok2demo: cannot write game/" + std::string(blocked) + ": Is a directory; nothing was changed\n");
        std::map<std::string, std::vector<std::uint8_t>> after;
        for (const auto& entry : fs::recursive_directory_iterator("game")) {
            after[entry.path().string()] = entry.is_directory() ? std::vector<std::uint8_t>{} : readFileBytes(entry);
        }
        EXPECT_EQ(after, before) << "every file as it was, and no temporary";
    }
}

TEST_F(DemoFolder, RefusesWithoutMakingAnything) {
    writeFileBytes("a file", {'x'});
    // ESC [2J clears the screen on many terminals, so a message that printed this name raw would
    // act on the terminal instead of showing it.
    writeFileBytes("x\x1b[2J", {'x'});
    struct Case {
        std::vector<std::string> arguments;
        // 2 where the command line itself is wrong, 1 where it is well formed but the folder
        // cannot be used.
        int status;
        std::string firstLine;  // "" where only the usage is shown
    };
    // Every bad value of the preview is a usage error, named.
    const Case cases[] = {
        {{}, 2, ""},
        {{"out", "other"}, 2, ""},
        {{"-x"}, 2, ""},
        {{"--force"}, 2, ""},
        {{"a file"}, 1, "mok2demo: a file: a file, not a folder"},
        // A name's control bytes are quoted, as every program here quotes them.
        {{"x\x1b[2J"}, 1, "mok2demo: x\\x1B[2J: a file, not a folder"},
        {{"--preview", "out", "\x1b[2J"}, 2, "mok2demo: the palette number must be 0 to 9, not \\x1B[2J"},
        {{""}, 2, "mok2demo: the folder's name is empty"},
        {{"--force", ""}, 2, "mok2demo: the folder's name is empty"},
        {{"--preview", "out", "10"}, 2, "mok2demo: the palette number must be 0 to 9, not 10"},
        {{"--preview", "out", "0", "460"}, 2, "mok2demo: the first sprite must be 0 to 459, not 460"},
        {{"--preview", "out", "0", "-1"}, 2, "mok2demo: the first sprite must be 0 to 459, not -1"},
        {{"--preview", "out", "0", "0", "0"}, 2, "mok2demo: the count must be 1 to 460, not 0"},
        {{"--preview", "out", "0", "0", "5", "0"}, 2, "mok2demo: the scale must be 1 to 16, not 0"},
        {{"--preview", "out", "x"}, 2, "mok2demo: the palette number must be 0 to 9, not x"},
        {{"--preview", "out", "0", "0", "5", "1", "1"}, 2, "mok2demo: --preview takes at most five values"},
    };
    for (const Case& c : cases) {
        const std::string what = testing::PrintToString(c.arguments);
        const ProgramResult result = makeDemo(builtProgram("mok2demo"), c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << what;
        // Only the start of standard error is compared, so more may follow the first line. The
        // newline is part of what is expected: without it, a message that ran on after the
        // expected words would pass too.
        const std::string shown = c.firstLine.empty() ? "usage: mok2demo" : c.firstLine + "\n";
        EXPECT_EQ(result.standardError.substr(0, shown.size()), shown) << what;
        EXPECT_EQ(result.standardOutput, "") << what;
        // The bad values come after a usable folder name in the preview cases, so they must be
        // checked before the folder is made.
        EXPECT_FALSE(fs::exists("out")) << what;
    }
    // Help that was asked for is a success and goes to standard output, whereas a wrong command
    // line gets its usage text on standard error with status 2.
    for (const char* asked : {"--help", "-h"}) {
        const ProgramResult help = makeDemo(builtProgram("mok2demo"), {asked});
        EXPECT_EQ(help.exitStatus, 0) << asked;
        EXPECT_THAT(help.standardOutput, HasSubstr("--preview")) << asked;
        EXPECT_EQ(help.standardError, "") << asked;
    }
    const ProgramResult version = makeDemo(builtProgram("mok2demo"), {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput, "mok2demo (mok2dump) " + std::string(mok2Version) + "\n");
    EXPECT_EQ(version.standardError, "");
}

TEST_F(DemoFolder, AFileItReplacesKeepsItsMode) {
    ASSERT_EQ(makeDemo(builtProgram("mok2demo"), {"game"}).exitStatus, 0);
    constexpr fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // The foreign contents have to go in before the next line takes the write permission away, or
    // an ordinary user could not write them. They also make --force necessary.
    writeFileBytes("game/Sprites.sqz", {'r', 'e', 'a', 'l'});
    fs::permissions("game/Sprites.sqz", readOnly);
    // Read and write for the owner alone, which a file newly made under the usual umask would not
    // have, so a mode that was not carried over shows.
    fs::permissions("game/Mok2.pal", fs::perms::owner_read | fs::perms::owner_write);
    const ProgramResult forced = makeDemo(builtProgram("mok2demo"), {"--force", "game"});
    ASSERT_EQ(forced.exitStatus, 0) << forced.standardError;
    // Proves that the read-only archive really was replaced; an untouched file would have kept its
    // mode as well.
    EXPECT_EQ(diet::decompressFile(readFileBytes("game/Sprites.sqz")), demoSpriteData());
    EXPECT_EQ(fs::status("game/Sprites.sqz").permissions(), readOnly);
    EXPECT_EQ(fs::status("game/Mok2.pal").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
