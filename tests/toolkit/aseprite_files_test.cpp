// Aseprite files: those the tests build are read alike by an independent
// parser (ase-parser, from the project's package lock, run by node) and by
// the toolkit's own reader, field by field and pixel by pixel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/aseprite_file.h"
#include "formats/aseprite_read.h"
#include "formats/aseprite_write.h"
#include "formats/game/colour.h"
#include "formats/game/palette_bank_file.h"
#include "formats/read_picture.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"
#include "toolkit/aseprite_fixture.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;

namespace {

// Rooted at the source tree because the tests work from a scratch directory. The path is both
// looked into for ase-parser and handed to the script as its first argument.
const fs::path nodeModules = fs::path(MOK2_SOURCE_DIR) / "node_modules";
const fs::path parseScript = fs::path(MOK2_SOURCE_DIR) / "tests" / "toolkit" / "ase_parse.js";

// Gives a braced list the byte type and checks nothing: the caller must pass four bytes for each
// pixel, in the order red, green, blue, alpha.
std::vector<std::uint8_t> rgba(std::initializer_list<std::uint8_t> bytes) { return bytes; }

// A file of each colour mode, with what the reader must tell apart: groups,
// hidden and background layers, opacity, offsets, raw and compressed cels,
// links, several frames.
std::vector<AsepriteRecipe> specimens() {
    std::vector<AsepriteRecipe> recipes;
    // Colour number 2 is see-through here, and the palette gives that same entry alpha 0.
    AsepriteRecipe indexed{.width = 3, .height = 2, .depth = 8, .transparentIndex = 2};
    // Entries 0 and 2 differ in nothing but alpha, so a reader that dropped alpha would show up
    // when the palettes are compared.
    indexed.palette = {{0, 0, 0, 255}, {200, 10, 10, 255}, {0, 0, 0, 0}, {1, 2, 3, 255}};
    // The three layers part by their flags: 1 is visible, 8 marks the background, and 0 leaves the
    // sketch hidden. A hidden layer must still be listed by both readers.
    indexed.layers = {{.name = "Background", .flags = 1 | 8}, {.name = "ink"}, {.name = "sketch", .flags = 0}};
    // One frame with a cel on each layer. The first is stored raw and fills the canvas; the others
    // keep the default and are compressed, and the second sits at 1, 1.
    indexed.frames = {{{.layer = 0, .width = 3, .height = 2, .pixels = {0, 1, 2, 3, 0, 1}, .compressed = false},
                       {.layer = 1, .x = 1, .y = 1, .width = 1, .height = 1, .pixels = {3}},
                       {.layer = 2, .width = 1, .height = 1, .pixels = {1}}}};
    recipes.push_back(indexed);

    // Greyscale takes two bytes for a pixel, the value and then its alpha, so six bytes make a row
    // of three.
    AsepriteRecipe grey{.width = 2, .height = 2, .depth = 16};
    grey.layers = {{.name = "only", .opacity = 200}};
    // The cel starts one column left of a canvas two wide: its pixels fall on columns -1, 0 and 1,
    // so value 20 with alpha 128 lands in column 0. The next frame stores no pixels but links to
    // frame 0.
    grey.frames = {{{.layer = 0, .x = -1, .width = 3, .height = 1, .pixels = {10, 255, 20, 128, 30, 0}}},
                   {{.layer = 0, .linkedFrame = 0}},
                   {{.layer = 0, .y = 1, .width = 1, .height = 1, .pixels = {99, 255}, .compressed = false}}};
    // Three different times, so that a duration read from the wrong frame is noticed.
    grey.durationsMs = {100, 80, 300};
    recipes.push_back(grey);

    AsepriteRecipe colour{.width = 2, .height = 1, .depth = 32, .flags = 1 | 2};
    // A group takes a place in the layer list though it holds no cel, which is why the cels below
    // name layers 1 and 2. The last name has a letter of more than one byte, so its stored length
    // differs from its count of letters.
    colour.layers = {{.name = "group", .type = 1, .opacity = 128},
                     {.name = "inside", .childLevel = 1},
                     {.name = "über", .opacity = 77}};
    // The second cel has an opacity of 50 on a layer of opacity 77; the two are stored and
    // compared apart, not multiplied together.
    colour.frames = {{{.layer = 1, .width = 2, .height = 1, .pixels = rgba({1, 2, 3, 255, 4, 5, 6, 7})},
                      {.layer = 2, .width = 1, .height = 1, .pixels = rgba({9, 8, 7, 255}), .opacity = 50}}};
    recipes.push_back(colour);
    return recipes;
}

// Gives a test a scratch directory of its own for as long as it runs. Files are written there by
// bare name, and the node script is started there so that the same names reach them.
class AsepriteFiles : public ::testing::Test {
protected:
    void SetUp() override { scratch = enterScratchDir(); }
    void TearDown() override { leaveScratchDir(scratch); }
    ScratchDir scratch;
};

}  // namespace

// What the toolkit writes, the independent parser reads as the same colour
// numbers, palette and frames; and the toolkit reads it back as it was.
TEST_F(AsepriteFiles, TheWritersFilesReadBackAndAnIndependentParserAgrees) {
    // A field of colour 2 with a single 9 at place 7, which is x 2, y 1 in a picture five wide.
    // The field is the colour made transparent in the second pass, and the 9 must stay opaque in
    // both.
    IndexedImage first = blankImage(5, 3, 2);
    first.pixels[7] = 9;
    IndexedImage second = blankImage(5, 3, 4);
    const PaletteRecord palette = paletteBankFromBytes(patternPaletteFile())[3];
    // The first pass names no transparent colour and expects a background layer; the second makes
    // colour 2 see-through and expects an ordinary layer.
    for (const std::optional<int> transparent : {std::optional<int>{}, std::optional<int>{2}}) {
        const IndexedImage frames[] = {first, second};
        const std::vector<std::uint8_t> bytes = animatedAsepriteBytes(frames, palette, transparent, 250);
        const AsepriteFrames read = readAsepriteFrames(bytes);
        ASSERT_EQ(read.frames.size(), 2u);
        EXPECT_EQ(read.durationsMs, (std::vector<int>{250, 250}));
        EXPECT_EQ(read.frames[0].indices, first.pixels);
        EXPECT_EQ(read.frames[1].indices, second.pixels);
        // Stops the test here if the palette is short, since the next line reads entry 9.
        ASSERT_EQ(read.frames[0].fileColours.size(), 16u);
        EXPECT_EQ(read.frames[0].fileColours[9], colourOf(palette.entries[9]));
        // The transparent index shows through; without one, the background layer is opaque.
        EXPECT_EQ(read.frames[0].pixels[0].alpha, transparent ? 0 : 255);
        EXPECT_EQ(read.frames[0].pixels[7].alpha, 255);

        // Goes on instead of skipping the test: the toolkit's own reading has been checked by now
        // and should count even where ase-parser is not installed.
        if (!fs::exists(nodeModules / "ase-parser")) continue;
        writeFileBytes("written.aseprite", bytes);
        ProgramRun run;
        // env looks node up on the PATH, so no place for it has to be written down here.
        run.program = "/usr/bin/env";
        run.arguments = {"node", parseScript.string(), nodeModules.string(), "written.aseprite"};
        run.workingDir = scratch.path;
        const ProgramResult parsed = runProgram(run);
        ASSERT_EQ(parsed.exitStatus, 0) << parsed.standardError;
        const nlohmann::json theirs = nlohmann::json::parse(parsed.standardOutput);
        EXPECT_EQ(theirs["depth"], 8);
        // The header field has no way to say "none", so a file without a transparent colour is
        // expected to hold 0 there. What tells the two files apart is the background flag checked
        // below.
        EXPECT_EQ(theirs["transparentIndex"], transparent.value_or(0));
        EXPECT_EQ(theirs["palette"].size(), 16u);
        EXPECT_EQ(theirs["layers"][0]["background"], !transparent);
        ASSERT_EQ(theirs["frames"].size(), 2u);
        EXPECT_EQ(theirs["frames"][1]["durationMs"], 250);
        // The cel is compared with the whole picture of 15 numbers, so it must cover the canvas
        // with nothing trimmed off.
        EXPECT_EQ(theirs["frames"][0]["cels"][0]["pixels"].get<std::vector<std::uint8_t>>(), first.pixels);
        EXPECT_EQ(theirs["frames"][1]["cels"][0]["pixels"].get<std::vector<std::uint8_t>>(), second.pixels);
    }
}

// The bytes of a recipe go to disk for the script and straight from memory to parseAsepriteFile,
// so both readers work on the same file. Messages carry the specimen's name followed by the places
// in the lists, such as layer, or frame and cel.
TEST_F(AsepriteFiles, AnIndependentParserReadsTheFilesAsTheToolkitDoes) {
    if (!fs::exists(nodeModules / "ase-parser")) {
        GTEST_SKIP() << "ase-parser is not installed: ./scripts/test installs it (npm ci)";
    }
    int number = 0;
    for (const AsepriteRecipe& recipe : specimens()) {
        const std::string name = "specimen" + std::to_string(number++) + ".aseprite";
        const std::vector<std::uint8_t> bytes = asepriteBytes(recipe);
        writeFileBytes(name, bytes);
        ProgramRun run;
        run.program = "/usr/bin/env";
        run.arguments = {"node", parseScript.string(), nodeModules.string(), name};
        run.workingDir = scratch.path;
        const ProgramResult parsed = runProgram(run);
        ASSERT_EQ(parsed.exitStatus, 0) << parsed.standardError;
        const nlohmann::json theirs = nlohmann::json::parse(parsed.standardOutput);
        const AsepriteFile ours = parseAsepriteFile(bytes);

        EXPECT_EQ(theirs["width"], ours.width) << name;
        EXPECT_EQ(theirs["height"], ours.height) << name;
        EXPECT_EQ(theirs["depth"], static_cast<int>(ours.depth)) << name;
        // The other two specimens carry no palette, and a transparent colour number has meaning in
        // an indexed file alone.
        if (ours.depth == AsepriteDepth::indexed) {
            EXPECT_EQ(theirs["transparentIndex"], ours.transparentIndex) << name;
            // The sizes are asserted before a loop that indexes both lists; the layers, frames and
            // cels below are handled in the same way.
            ASSERT_EQ(theirs["palette"].size(), ours.palette.size()) << name;
            for (std::size_t i = 0; i < ours.palette.size(); ++i) {
                const Colour& c = ours.palette[i];
                // The four numbers make a JSON array of red, green, blue and alpha, compared as a
                // whole.
                EXPECT_EQ(theirs["palette"][i], nlohmann::json({c.red, c.green, c.blue, c.alpha})) << name << i;
            }
        }
        ASSERT_EQ(theirs["layers"].size(), ours.layers.size()) << name;
        for (std::size_t i = 0; i < ours.layers.size(); ++i) {
            const nlohmann::json& layer = theirs["layers"][i];
            const AsepriteLayer& mine = ours.layers[i];
            EXPECT_EQ(layer["name"], mine.name) << name << i;
            // The script reports the flags as booleans, while the toolkit keeps the raw bits, so
            // the bit is tested here first.
            EXPECT_EQ(layer["visible"], (mine.flags & asepriteLayerVisible) != 0) << name << i;
            EXPECT_EQ(layer["background"], (mine.flags & asepriteLayerBackground) != 0) << name << i;
            EXPECT_EQ(layer["type"], mine.type) << name << i;
            EXPECT_EQ(layer["childLevel"], mine.childLevel) << name << i;
            EXPECT_EQ(layer["opacity"], mine.opacity) << name << i;
        }
        ASSERT_EQ(theirs["frames"].size(), ours.frames.size()) << name;
        for (std::size_t f = 0; f < ours.frames.size(); ++f) {
            const nlohmann::json& frame = theirs["frames"][f];
            EXPECT_EQ(frame["durationMs"], ours.frames[f].durationMs) << name << f;
            // Cels are compared place by place, so both readers have to give them in the same
            // order.
            ASSERT_EQ(frame["cels"].size(), ours.frames[f].cels.size()) << name << f;
            for (std::size_t c = 0; c < ours.frames[f].cels.size(); ++c) {
                const nlohmann::json& cel = frame["cels"][c];
                const AsepriteCel& mine = ours.frames[f].cels[c];
                EXPECT_EQ(cel["layer"], mine.layer) << name << f << c;
                EXPECT_EQ(cel["x"], mine.x) << name << f << c;
                EXPECT_EQ(cel["y"], mine.y) << name << f << c;
                EXPECT_EQ(cel["opacity"], mine.opacity) << name << f << c;
                // A linked cel has no size or pixels of its own, so the frame it points to is
                // compared in their place.
                if (mine.linkedFrame) {
                    EXPECT_EQ(cel["link"], *mine.linkedFrame) << name << f << c;
                } else {
                    EXPECT_EQ(cel["width"], mine.width) << name << f << c;
                    EXPECT_EQ(cel["height"], mine.height) << name << f << c;
                    // Both sides are the unpacked bytes, two or four to a pixel outside indexed
                    // mode, so a compressed cel and a raw one are compared alike.
                    EXPECT_EQ(cel["pixels"].get<std::vector<std::uint8_t>>(), mine.pixels) << name << f << c;
                }
            }
        }
    }
}

namespace {

// Adds to the game folder fixture a reference picture of sprite 42, whose colour numbers and
// colour table the painted files below are built from.
class AsepriteImport : public GameFolderTest {
protected:
    // Sprite 42 of palette 3 as export writes it, read back as a picture.
    static Picture exported42() {
        const ProgramResult exported =
            toolkit({"export", "-C", "game", "-o", "png", "--palette", "3", "--sprites", "42"});
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a Picture.
        EXPECT_EQ(exported.exitStatus, 0) << exported.standardError;
        return readPng(readFileBytes("png/S042P3.png"));
    }
};

}  // namespace

// Aseprite files go back in under every rule of import: what export and
// animate write comes back with nothing changed, and a file of either
// colour mode whose layers an editor painted over changes exactly the
// pixel painted.
TEST_F(AsepriteImport, UneditedFilesChangeNothingAndAPaintedLayerChangesExactlyItsPixel) {
    const FolderSnapshot before = snapshot(gameFolder);
    // Pairs of command lines, the second importing what the first wrote. A file named S042P3 is
    // imported with no sprite or palette named, whereas walk.aseprite needs both options. A file
    // exported with --transparent 0 is imported with the same option.
    const struct {
        std::vector<std::string> write;
        std::vector<std::string> read;
    } unedited[] = {
        {{"export", "-C", "game", "-o", "a", "--format", "aseprite", "--palette", "3", "--sprites", "42"},
         {"import", "-C", "game", "a/S042P3.aseprite"}},
        {{"export", "-C", "game", "-o", "t", "--format", "aseprite", "--palette", "3", "--sprites", "42",
          "--transparent", "0"},
         {"import", "-C", "game", "--transparent", "0", "t/S042P3.aseprite"}},
        {{"animate", "-C", "game", "-o", "walk.aseprite", "--palette", "3", "--sprites", "40-44"},
         {"import", "-C", "game", "--palette", "3", "--sprites", "40-44", "walk.aseprite"}},
    };
    for (const auto& c : unedited) {
        // The last argument differs in the three cases ("42", "0" and "40-44"), so it serves as
        // their label.
        SCOPED_TRACE(c.write.back());
        ASSERT_EQ(toolkit(c.write).exitStatus, 0);
        const ProgramResult imported = toolkit(c.read);
        ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
        EXPECT_THAT(imported.standardOutput, ::testing::HasSubstr("nothing changed"));
        // The message alone would not prove it, so the folder's content is compared with the
        // snapshot as well.
        EXPECT_EQ(snapshot(gameFolder), before);
    }

    const Picture sprite = exported42();
    const int x = 3, y = 2;
    const std::uint8_t was = sprite.indices[std::size_t(y * sprite.width + x)];
    // Adding 5 modulo 16 gives a different number that still lies in 0 to 15: 13 becomes 18 and
    // then 2.
    const std::uint8_t painted = std::uint8_t((was + 5) % 16);
    // With depth 8 the layers hold colour numbers; with depth 32 they hold colours, which import
    // has to match back to the numbers.
    for (const int depth : {8, 32}) {
        SCOPED_TRACE(depth);
        std::vector<std::uint8_t> base;
        std::vector<std::uint8_t> dab;
        if (depth == 8) {
            base = sprite.indices;
            dab = {painted};
        } else {
            // Alpha is set to 255 whatever the exported pixel had, so the base layer has no holes.
            for (const Colour& c : sprite.pixels) base.insert(base.end(), {c.red, c.green, c.blue, 255});
            const Colour& p = sprite.fileColours[painted];
            dab = {p.red, p.green, p.blue, 255};
        }
        // The indexed file takes just the first 16 colours of the export. The RGBA file gets an
        // empty list, for which asepriteBytes writes no palette at all.
        AsepriteRecipe recipe = singleCelRecipe(
            sprite.width, sprite.height, depth, base,
            depth == 8 ? std::vector<Colour>(sprite.fileColours.begin(), sprite.fileColours.begin() + 16)
                       : std::vector<Colour>{});
        recipe.transparentIndex = 255;  // no colour number of the sprite's is see-through
        // Becomes layer 1, above the base layer 0 that singleCelRecipe made; the cel added next
        // refers to it by that number.
        recipe.layers.push_back({.name = "paint"});
        recipe.frames[0].push_back({.layer = 1, .x = x, .y = y, .width = 1, .height = 1, .pixels = dab});
        writeFileBytes("S042P3.aseprite", asepriteBytes(recipe));
        const ProgramResult imported = toolkit({"import", "-C", "game", "S042P3.aseprite"});
        ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
        EXPECT_THAT(imported.standardOutput, ::testing::HasSubstr("imported 1 sprite: 42"));
        EXPECT_EQ(archivedPixel(42, x, y), painted);
        // The right-hand neighbour must keep its number, which would fail if the dab were placed
        // or sized wrongly.
        EXPECT_EQ(archivedPixel(42, x + 1, y), sprite.indices[std::size_t(y * sprite.width + x + 1)]);
        // Puts the sprite back for the next depth, which paints the same pixel with the same
        // number and would otherwise find nothing to change.
        ASSERT_EQ(toolkit({"undo", "-C", "game"}).exitStatus, 0);
    }
}
