// Aseprite files: those the tests build are read alike by an independent
// parser (ase-parser, from the project's package lock, run by node) and by
// the toolkit's own reader, field by field and pixel by pixel.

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
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"
#include "toolkit/aseprite_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path nodeModules = fs::path(MOK2_SOURCE_DIR) / "node_modules";
const fs::path parseScript = fs::path(MOK2_SOURCE_DIR) / "tests" / "toolkit" / "ase_parse.js";

std::vector<std::uint8_t> rgba(std::initializer_list<std::uint8_t> bytes) { return bytes; }

// A file of each colour mode, with what the reader must tell apart: groups,
// hidden and background layers, opacity, offsets, raw and compressed cels,
// links, several frames.
std::vector<AseSpec> specimens() {
    std::vector<AseSpec> specs;
    AseSpec indexed{.width = 3, .height = 2, .depth = 8, .transparentIndex = 2};
    indexed.palette = {{0, 0, 0, 255}, {200, 10, 10, 255}, {0, 0, 0, 0}, {1, 2, 3, 255}};
    indexed.layers = {{.name = "Background", .flags = 1 | 8}, {.name = "ink"}, {.name = "sketch", .flags = 0}};
    indexed.frames = {{{.layer = 0, .width = 3, .height = 2, .pixels = {0, 1, 2, 3, 0, 1}, .compressed = false},
                       {.layer = 1, .x = 1, .y = 1, .width = 1, .height = 1, .pixels = {3}},
                       {.layer = 2, .width = 1, .height = 1, .pixels = {1}}}};
    specs.push_back(indexed);

    AseSpec grey{.width = 2, .height = 2, .depth = 16};
    grey.layers = {{.name = "only", .opacity = 200}};
    grey.frames = {{{.layer = 0, .x = -1, .width = 3, .height = 1, .pixels = {10, 255, 20, 128, 30, 0}}},
                   {{.layer = 0, .linkedFrame = 0}},
                   {{.layer = 0, .y = 1, .width = 1, .height = 1, .pixels = {99, 255}, .compressed = false}}};
    grey.durationsMs = {100, 80, 300};
    specs.push_back(grey);

    AseSpec colour{.width = 2, .height = 1, .depth = 32, .flags = 1 | 2};
    colour.layers = {{.name = "group", .type = 1, .opacity = 128},
                     {.name = "inside", .childLevel = 1},
                     {.name = "über", .opacity = 77}};
    colour.frames = {{{.layer = 1, .width = 2, .height = 1, .pixels = rgba({1, 2, 3, 255, 4, 5, 6, 7})},
                      {.layer = 2, .width = 1, .height = 1, .pixels = rgba({9, 8, 7, 255}), .opacity = 50}}};
    specs.push_back(colour);
    return specs;
}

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
    IndexedImage first = blankImage(5, 3, 2);
    first.pixels[7] = 9;
    IndexedImage second = blankImage(5, 3, 4);
    const PaletteRecord palette = paletteBankFromBytes(patternPaletteFile())[3];
    for (const std::optional<int> transparent : {std::optional<int>{}, std::optional<int>{2}}) {
        const IndexedImage frames[] = {first, second};
        const std::vector<std::uint8_t> bytes = animatedAsepriteBytes(frames, palette, transparent, 250);
        const AsepriteFrames read = readAsepriteFrames(bytes);
        ASSERT_EQ(read.frames.size(), 2u);
        EXPECT_EQ(read.durationsMs, (std::vector<int>{250, 250}));
        EXPECT_EQ(read.frames[0].indices, first.pixels);
        EXPECT_EQ(read.frames[1].indices, second.pixels);
        ASSERT_EQ(read.frames[0].fileColours.size(), 16u);
        EXPECT_EQ(read.frames[0].fileColours[9], colourOf(palette.entries[9]));
        // The transparent index shows through; without one, the background layer is opaque.
        EXPECT_EQ(read.frames[0].pixels[0].alpha, transparent ? 0 : 255);
        EXPECT_EQ(read.frames[0].pixels[7].alpha, 255);

        if (!fs::exists(nodeModules / "ase-parser")) continue;
        writeFileBytes("written.aseprite", bytes);
        ProgramRun run;
        run.program = "/usr/bin/env";
        run.arguments = {"node", parseScript.string(), nodeModules.string(), "written.aseprite"};
        run.workingDir = scratch.path;
        const ProgramResult parsed = runProgram(run);
        ASSERT_EQ(parsed.exitStatus, 0) << parsed.standardError;
        const nlohmann::json theirs = nlohmann::json::parse(parsed.standardOutput);
        EXPECT_EQ(theirs["depth"], 8);
        EXPECT_EQ(theirs["transparentIndex"], transparent.value_or(0));
        EXPECT_EQ(theirs["palette"].size(), 16u);
        EXPECT_EQ(theirs["layers"][0]["background"], !transparent);
        ASSERT_EQ(theirs["frames"].size(), 2u);
        EXPECT_EQ(theirs["frames"][1]["durationMs"], 250);
        EXPECT_EQ(theirs["frames"][0]["cels"][0]["pixels"].get<std::vector<std::uint8_t>>(), first.pixels);
        EXPECT_EQ(theirs["frames"][1]["cels"][0]["pixels"].get<std::vector<std::uint8_t>>(), second.pixels);
    }
}

TEST_F(AsepriteFiles, AnIndependentParserReadsTheFilesAsTheToolkitDoes) {
    if (!fs::exists(nodeModules / "ase-parser")) {
        GTEST_SKIP() << "ase-parser is not installed: ./scripts/test installs it (npm ci)";
    }
    int number = 0;
    for (const AseSpec& spec : specimens()) {
        const std::string name = "specimen" + std::to_string(number++) + ".aseprite";
        const std::vector<std::uint8_t> bytes = asepriteBytes(spec);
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
        if (ours.depth == AsepriteDepth::indexed) {
            EXPECT_EQ(theirs["transparentIndex"], ours.transparentIndex) << name;
            ASSERT_EQ(theirs["palette"].size(), ours.palette.size()) << name;
            for (std::size_t i = 0; i < ours.palette.size(); ++i) {
                const Colour& c = ours.palette[i];
                EXPECT_EQ(theirs["palette"][i], nlohmann::json({c.red, c.green, c.blue, c.alpha})) << name << i;
            }
        }
        ASSERT_EQ(theirs["layers"].size(), ours.layers.size()) << name;
        for (std::size_t i = 0; i < ours.layers.size(); ++i) {
            const nlohmann::json& layer = theirs["layers"][i];
            const AsepriteLayer& mine = ours.layers[i];
            EXPECT_EQ(layer["name"], mine.name) << name << i;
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
            ASSERT_EQ(frame["cels"].size(), ours.frames[f].cels.size()) << name << f;
            for (std::size_t c = 0; c < ours.frames[f].cels.size(); ++c) {
                const nlohmann::json& cel = frame["cels"][c];
                const AsepriteCel& mine = ours.frames[f].cels[c];
                EXPECT_EQ(cel["layer"], mine.layer) << name << f << c;
                EXPECT_EQ(cel["x"], mine.x) << name << f << c;
                EXPECT_EQ(cel["y"], mine.y) << name << f << c;
                EXPECT_EQ(cel["opacity"], mine.opacity) << name << f << c;
                if (mine.linkedFrame) {
                    EXPECT_EQ(cel["link"], *mine.linkedFrame) << name << f << c;
                } else {
                    EXPECT_EQ(cel["width"], mine.width) << name << f << c;
                    EXPECT_EQ(cel["height"], mine.height) << name << f << c;
                    EXPECT_EQ(cel["pixels"].get<std::vector<std::uint8_t>>(), mine.pixels) << name << f << c;
                }
            }
        }
    }
}
