// Which sprite a file or an atlas frame stands for.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "formats/atlas_read.h"
#include "formats/palette_files.h"
#include "formats/sprite_file_name.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// These tests pin down how sprite numbers and palettes are read from sprite file names, packers'
// frame names and palette file names, and how atlas JSON from several tools becomes one list of
// frames. The parsers return an empty optional for a name they refuse. readAtlas returns the atlas
// together with a list of problems: readable text leaves that list empty, and the refused texts
// here yield exactly one message. The name tests come first because the atlas tests expect sprites
// and palettes to come out of frame names by the same rules. Most tests walk a table of cases
// under SCOPED_TRACE, so a failure reports the row it came from.
TEST(SpriteFileName, ReadsTheNamesExportWritesInAnyCase) {
    const struct {
        const char* name;
        // No sprite here means the whole name must be refused. In those rows palette and format
        // are never compared, so their values are mere filler. A refused palette part refuses the
        // name too: "S042P.png" does not fall back to sprite 42 with no palette.
        std::optional<int> sprite;
        std::optional<int> palette;
        std::string_view format;  // its --format name
    } cases[] = {
        {"S042P3.png", 42, 3, "png"},
        {"s042p3.PNG", 42, 3, "png"},
        {"S042.bmp", 42, std::nullopt, "bmp"},
        {"S000P0.BMP", 0, 0, "bmp"},
        {"S460.png", 460, std::nullopt, "png"},  // read, refused later as no sprite
        {"S042P12.png", 42, 12, "png"},          // likewise no palette 12
        {"S7.png", 7, std::nullopt, "png"},
        {"hero.png", std::nullopt, std::nullopt, "png"},
        {"S042P3.gif", 42, 3, "gif"},
        {"S042P3.jpg", std::nullopt, std::nullopt, "png"},
        {"S042P3", std::nullopt, std::nullopt, "png"},
        {"S042P.png", std::nullopt, std::nullopt, "png"},
        {"S042P3x.png", std::nullopt, std::nullopt, "png"},
        {"S042-edit.png", 42, std::nullopt, "png"},  // its name checked by the caller
        {"S120P3-knight-walk-1.png", 120, 3, "png"},
        {"S042P3-.png", std::nullopt, std::nullopt, "png"},
        {"S042P3-7up.png", std::nullopt, std::nullopt, "png"},
        {"S042P3-a b.png", std::nullopt, std::nullopt, "png"},
        {"S042P3x-ab.png", std::nullopt, std::nullopt, "png"},
        {"S.png", std::nullopt, std::nullopt, "png"},
        {"S12345.png", std::nullopt, std::nullopt, "png"},
        {"S042P3.png.bak", std::nullopt, std::nullopt, "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SpriteFileName> parsed = parseSpriteFileName(c.name);
        // ASSERT leaves the test at the first mismatch, so inside the if below both optionals are
        // known to hold a value and *c.sprite can be read. The cost is that later rows do not run
        // once one row fails here.
        ASSERT_EQ(parsed.has_value(), c.sprite.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->sprite, *c.sprite);
            EXPECT_EQ(parsed->palette, c.palette);
            EXPECT_EQ(parsed->format->name, c.format);
        }
    }
}

// Packers name a frame after the file they packed, with its folder and
// extension or without; Aseprite adds the frame number.
TEST(FrameName, FindsTheSpriteFileNameInWhatPackersWrite) {
    // Just the part after the last slash or backslash counts, so "S042P3/hero.png" is refused
    // although its folder looks like a sprite. A space may be followed by a frame number, as in
    // "S042P3 0", but not by other text such as "x". Extensions are looser than for sprite files:
    // ".aseprite" passes here and so does no extension, while "S042P3.png.bak" still fails.
    const struct {
        const char* name;
        std::optional<int> sprite;
        std::optional<int> palette;
    } cases[] = {
        {"S042", 42, std::nullopt},
        {"S042P3", 42, 3},
        {"S042P3.png", 42, 3},
        {"s042p3.PNG", 42, 3},
        {"S042.bmp", 42, std::nullopt},
        {"edit/S042P3.png", 42, 3},
        {"edit/S042P3", 42, 3},
        {"C:\\mods\\S042P3.png", 42, 3},
        {"S042P3 0.png", 42, 3},
        {"S042P3 0", 42, 3},
        {"S042P3.aseprite", 42, 3},
        {"hero.png", std::nullopt, std::nullopt},
        {"S042-edit.png", 42, std::nullopt},
        {"S120P3-knight-walk-1", 120, 3},
        {"edit/S120P3-knight-walk-1.png", 120, 3},
        {"S042P3-", std::nullopt, std::nullopt},
        {"S042P3.png.bak", std::nullopt, std::nullopt},
        {"S042P3 x.png", std::nullopt, std::nullopt},
        {"edit/", std::nullopt, std::nullopt},
        {"S042P3/hero.png", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SpriteStem> parsed = parseFrameName(c.name);
        // As in the file name test, this must come before the dereference below: a row with no
        // sprite expects no result, and a disagreement ends the test here.
        ASSERT_EQ(parsed.has_value(), c.sprite.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->sprite, *c.sprite);
            EXPECT_EQ(parsed->palette, c.palette);
        }
    }
}

// export --named puts the sprite's name after its number, and import reads
// the name back for the caller to check against the names file.
TEST(SpriteFileName, TheSpritesNameAfterTheNumberReadsBack) {
    const ImageFormat& png = defaultImageFormat();
    // The dot in "a.b_c" checks that the sprite's name is not cut at its first dot when the
    // extension is taken off. The empty name must leave out the dash as well, since "S120P3-.png"
    // would have a dash with nothing after it, a form the parser refuses.
    const struct {
        std::string name;
        std::string written;
    } cases[] = {
        {"knight-walk-1", "S120P3-knight-walk-1.png"},
        {"a.b_c", "S120P3-a.b_c.png"},
        {"", "S120P3.png"},
    };
    for (const auto& c : cases) {
        // The palette is passed before the sprite, the reverse of their order in the written name:
        // 3, 120 gives "S120P3". Both are plain integers at this call, so swapping them would
        // still compile and would show up here as a wrong name.
        EXPECT_EQ(namedSpriteFileName(png, 3, 120, c.name), c.written);
        const std::optional<SpriteFileName> back = parseSpriteFileName(c.written);
        ASSERT_TRUE(back.has_value()) << c.written;
        EXPECT_EQ(back->sprite, 120);
        EXPECT_EQ(back->palette, 3);
        // A file written without a name reads back with an empty name, so the same comparison
        // serves the row that has none.
        EXPECT_EQ(back->name, c.name);
        EXPECT_EQ(parseFrameName(c.written)->name, c.name);
    }
}

// S001 is written before S000 on purpose of the ordering check: the test that reads this text
// expects sprite 0 first, whatever order the text has. S000 covers x 0 to 39 and S001 starts at
// 41, so a mix-up of the two shows in the x value as well as in the number.
constexpr const char* goodAtlas = R"({
  "frames": {
    "S001": {"frame": {"x": 41, "y": 0, "w": 16, "h": 8}, "rotated": false, "trimmed": false,
             "spriteSourceSize": {"x": 0, "y": 0, "w": 16, "h": 8}, "sourceSize": {"w": 16, "h": 8}},
    "S000": {"frame": {"x": 0, "y": 0, "w": 40, "h": 36}, "rotated": false, "trimmed": false,
             "spriteSourceSize": {"x": 0, "y": 0, "w": 40, "h": 36}, "sourceSize": {"w": 40, "h": 36}}
  },
  "meta": {"app": "mok2dump", "version": "1.0.0", "image": "sheet.png", "format": "I8",
           "size": {"w": 512, "h": 40}, "scale": "1", "palette": 4}
})";

// The names `palettes` writes, which `watch` takes for import-palette N.
TEST(PaletteFileName, ReadsTheNamesPalettesWritesInAnyCase) {
    // The parser checks the range itself, so "palette10.gpl" is refused outright, whereas the
    // sprite file parser lets "S042P12.png" through with palette 12 for a later check. The name
    // must match from its first character to its last: a prefix as in "mypalette3.gpl" or an
    // editor's trailing "~" makes it no palette file.
    const struct {
        const char* name;
        std::optional<int> palette;
        std::string_view format;
    } cases[] = {
        {"palette3.gpl", 3, "gpl"},
        {"Palette0.PAL", 0, "pal"},
        {"palette9.act", 9, "act"},
        {"PALETTE7.png", 7, "png"},
        {"palette10.gpl", std::nullopt, "gpl"},  // there are ten, 0 to 9
        {"palette.gpl", std::nullopt, "gpl"},
        {"palette3.txt", 3, "txt"},
        {"palette3.hex", 3, "hex"},
        {"palette3.jpg", std::nullopt, "gpl"},
        {"palette3.gpl~", std::nullopt, "gpl"},
        {"mypalette3.gpl", std::nullopt, "gpl"},
        {"palette3", std::nullopt, "gpl"},
        {"S003P3.png", std::nullopt, "gpl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PaletteFileName> parsed = parsePaletteFileName(c.name);
        ASSERT_EQ(parsed.has_value(), c.palette.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->palette, *c.palette);
            EXPECT_EQ(parsed->format->name, c.format);
        }
    }
    // The round trip takes its formats from the list itself, so a format added there is tested
    // without a new row. It fails if the writer uses an extension that the parser does not know.
    for (const PaletteFileFormat& format : paletteFileFormats()) {
        const std::optional<PaletteFileName> back = parsePaletteFileName(paletteFileName(4, format));
        ASSERT_TRUE(back.has_value()) << paletteFileName(4, format);
        EXPECT_EQ(back->palette, 4);
        // This compares addresses, not contents. The parsed format must point at the very entry in
        // the list that paletteFileFormats() gives, so that list has to keep the same storage from
        // call to call.
        EXPECT_EQ(back->format, &format);
    }
}

TEST(AtlasRead, ReadsTheFramesInSpriteOrder) {
    const AtlasRead read = readAtlas(goodAtlas, "sheet.json");
    // ElementsAre() with no arguments matches an empty list. Unlike a check on empty(), it prints
    // the messages the reader gave when the list is not empty.
    EXPECT_THAT(read.problems, ElementsAre());
    EXPECT_EQ(read.atlas.image, "sheet.png");
    EXPECT_EQ(read.atlas.palette, 4);
    // The count is asserted before any frame is indexed, because reading past the end of the
    // vector would be undefined and could crash the whole test program instead of failing this
    // test.
    ASSERT_EQ(read.atlas.frames.size(), 2u);
    const SheetFrame& second = read.atlas.frames[1].place;
    EXPECT_EQ(read.atlas.frames[0].place.sprite, 0);
    EXPECT_EQ(read.atlas.frames[1].name, "S001");
    EXPECT_EQ(second.sprite, 1);
    // Putting the four numbers in vectors compares the rectangle in one step, and a failure prints
    // both rectangles whole.
    EXPECT_EQ(std::vector<int>({second.x, second.y, second.width, second.height}), std::vector<int>({41, 0, 16, 8}));
}

// The array form as Aseprite writes it (its durations, tags and layers
// passed over), with a trimmed frame, a rotated one, and two aliases of one
// rectangle; and our own hash's transparent index.
TEST(AtlasRead, ReadsOtherPackersDialects) {
    // The text lists sprites 3, 1, 2, 3 and the result is expected as 1, 2, 3, 3, with the two
    // frames of sprite 3 in the order the text gives them. The trimmed frame, first in the text,
    // is therefore frames[2] below. The last two entries have just a name and a rectangle, which
    // shows that rotated, trimmed and the source fields may be left out.
    const AtlasRead read = readAtlas(R"({"frames": [
      {"filename": "edit/S003P2 0.png", "frame": {"x": 0, "y": 0, "w": 6, "h": 4}, "rotated": false,
       "trimmed": true, "spriteSourceSize": {"x": 1, "y": 2, "w": 6, "h": 4}, "sourceSize": {"w": 8, "h": 7},
       "duration": 100},
      {"filename": "S001P2.png", "frame": {"x": 6, "y": 0, "w": 5, "h": 3}, "rotated": true, "trimmed": false,
       "spriteSourceSize": {"x": 0, "y": 0, "w": 5, "h": 3}, "sourceSize": {"w": 5, "h": 3}, "duration": 100},
      {"filename": "S002", "frame": {"x": 0, "y": 4, "w": 4, "h": 4}},
      {"filename": "S3", "frame": {"x": 0, "y": 4, "w": 4, "h": 4}}],
     "meta": {"app": "https://www.aseprite.org/", "image": "a.png", "size": {"w": 16, "h": 8}, "scale": "1",
              "transparentIndex": 0, "frameTags": [{"name": "walk", "from": 0, "to": 1, "direction": "forward"}],
              "layers": [{"name": "Layer 1", "opacity": 255, "blendMode": "normal"}], "slices": []}})",
                                     "a.json");
    EXPECT_THAT(read.problems, ElementsAre());
    EXPECT_EQ(read.atlas.transparentIndex, 0);
    ASSERT_EQ(read.atlas.frames.size(), 4u);
    const auto rectangle = [](const AtlasFrame& f) {
        return std::vector<int>({f.place.sprite, f.place.x, f.place.y, f.place.width, f.place.height});
    };
    // The text gives this frame's size as it was before turning, 5 × 3. On the sheet it takes up 3
    // × 5, and place holds that area, so code that cuts from the sheet can use place as it is and
    // must look at the rotated flag to turn the pixels back. The swap must not make the frame look
    // trimmed, which the check two lines on covers.
    const AtlasFrame& rotated = read.atlas.frames[0];
    EXPECT_EQ(rectangle(rotated), std::vector<int>({1, 6, 0, 3, 5}));  // lies 3 wide, 5 high
    EXPECT_TRUE(rotated.rotated);
    EXPECT_FALSE(isTrimmed(rotated));
    EXPECT_EQ(rotated.palette, 2);
    EXPECT_EQ(rectangle(read.atlas.frames[1]), std::vector<int>({2, 0, 4, 4, 4}));
    EXPECT_EQ(rectangle(read.atlas.frames[2]), std::vector<int>({3, 0, 0, 6, 4}));
    EXPECT_EQ(rectangle(read.atlas.frames[3]), std::vector<int>({3, 0, 4, 4, 4}));
    const AtlasFrame& trimmed = read.atlas.frames[2];
    EXPECT_EQ(trimmed.name, "edit/S003P2 0.png");
    EXPECT_TRUE(isTrimmed(trimmed));
    // sourceX and sourceY say where the kept pixels go in the full sprite, and source is the full
    // size. The 6 × 4 piece at 1, 2 ends at 7, 6, inside the 8 × 7 source, so the frame can be
    // restored by padding.
    EXPECT_EQ(std::vector<int>({trimmed.sourceX, trimmed.sourceY, trimmed.source.width, trimmed.source.height}),
              std::vector<int>({1, 2, 8, 7}));
    EXPECT_EQ(read.atlas.frames[3].name, "S3");
    // Neither the name "S3" nor the meta block gives a palette, so none is reported; palette 2
    // from the other frame of sprite 3 must not carry over.
    EXPECT_EQ(read.atlas.frames[3].palette, std::nullopt);
}

// spritesmith's result and its templates' object and list give one sheet
// alike; only the template names the picture, the result leaves it to the
// atlas's own name.
TEST(AtlasRead, ReadsSpritesmithsResultAndTemplates) {
    // The three texts describe the same sheet, so one set of checks serves them all. In each, S002
    // is written first and S001 lies at x 10, yet S001 must come out first. The object template
    // also carries offset_x, a nested px object and source_image, which the reader has to pass
    // over without a problem.
    const struct {
        const char* form;
        const char* text;
        const char* image;
        // The field of the text that the sheet's size was read from: the result keeps it in
        // "properties", while the templates repeat it on each frame as total_width and
        // total_height.
        const char* sizeField;
    } cases[] = {
        {"result", R"({"coordinates": {"edit/S002P3.png": {"x": 0, "y": 0, "width": 8, "height": 5},
                                      "edit/S001P3.png": {"x": 10, "y": 0, "width": 6, "height": 4}},
                      "properties": {"width": 16, "height": 5}})",
         "", "properties"},
        {"json template", R"({"S002P3": {"x": 0, "y": 0, "width": 8, "height": 5, "image": "s.png",
                                        "total_width": 16, "total_height": 5, "offset_x": 0, "px": {"x": "0px"}},
                             "S001P3": {"x": 10, "y": 0, "width": 6, "height": 4, "image": "s.png",
                                        "total_width": 16, "total_height": 5, "source_image": "edit/S001P3.png"}})",
         "s.png", "total_width × total_height"},
        {"json_array template", R"([{"name": "S002P3", "x": 0, "y": 0, "width": 8, "height": 5, "image": "s.png",
                                    "total_width": 16, "total_height": 5},
                                   {"name": "S001P3", "x": 10, "y": 0, "width": 6, "height": 4, "image": "s.png",
                                    "total_width": 16, "total_height": 5}])",
         "s.png", "total_width × total_height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const AtlasRead read = readAtlas(c.text, "s.json");
        EXPECT_THAT(read.problems, ElementsAre());
        EXPECT_EQ(read.atlas.image, c.image);
        // The flag is set exactly when the text names no picture. The result form gives an empty
        // image and a set flag; the templates give "s.png" and a clear one. Callers can thus tell
        // a picture left to the atlas's own name from one that was stated.
        EXPECT_EQ(read.atlas.imageIsAtlasName, read.atlas.image.empty());
        ASSERT_TRUE(read.atlas.size.has_value());
        EXPECT_EQ(std::vector<int>({read.atlas.size->width, read.atlas.size->height}), std::vector<int>({16, 5}));
        EXPECT_EQ(read.atlas.sizeField, c.sizeField);
        ASSERT_EQ(read.atlas.frames.size(), 2u);
        const SheetFrame& first = read.atlas.frames[0].place;
        EXPECT_EQ(std::vector<int>({first.sprite, first.x, first.y, first.width, first.height}),
                  std::vector<int>({1, 10, 0, 6, 4}));
        EXPECT_EQ(read.atlas.frames[0].palette, 3);
        EXPECT_FALSE(isTrimmed(read.atlas.frames[0]));
    }
}

// A Phaser 3 atlas keeps its one texture's frames under "textures", and a
// Tiled JSON tileset gives its cells, each named by its tile: frames by the
// "sprite" property, or sprite N in tile N when no tile has one.
TEST(AtlasRead, ReadsPhaserThreesTextureAndTiledsJsonTileset) {
    // Here meta holds no image or size, so both have to come from the texture's own entry. S002 is
    // listed first at x 8, and the checks below expect it second, after S001.
    const AtlasRead phaser = readAtlas(R"({"textures": [{"image": "t.png", "size": {"w": 16, "h": 5}, "frames": [
        {"filename": "S002P4.png", "rotated": false, "trimmed": false, "frame": {"x": 8, "y": 0, "w": 8, "h": 5}},
        {"filename": "S001P4.png", "rotated": false, "trimmed": false, "frame": {"x": 0, "y": 0, "w": 8, "h": 5}}]}],
        "meta": {"app": "a packer"}})",
                                       "p.json");
    ASSERT_THAT(phaser.problems, ElementsAre());
    EXPECT_EQ(phaser.atlas.image, "t.png");
    ASSERT_TRUE(phaser.atlas.size);
    EXPECT_EQ(phaser.atlas.size->width, 16);
    ASSERT_EQ(phaser.atlas.frames.size(), 2u);
    EXPECT_EQ(phaser.atlas.frames[0].place.sprite, 1);
    EXPECT_EQ(phaser.atlas.frames[1].place.x, 8);
    EXPECT_EQ(phaser.atlas.frames[1].palette, 4);

    // In the first tileset tile 3 of two columns is column 1, row 1. With tiles of 9 × 4 and
    // spacing 1 it starts at x 1 × (9 + 1) = 10 and y 1 × (4 + 1) = 5. Tiles 1 and 2 have no
    // sprite property, and because other tiles do, they give no frame. The second has neither
    // "type" nor "columns", and its two tiles must still lie side by side in the 16 pixel wide
    // picture, sprite 1 at x 8.
    const struct {
        const char* name;
        const char* text;
        std::vector<std::vector<int>> frames;  // sprite, x, y, w, h
        // This comes from the tileset's own "palette" property, not from a tile, and stays empty
        // when the tileset has none. It belongs to the atlas as a whole, so it is compared once
        // for each tileset.
        std::optional<int> palette;
    } tilesets[] = {
        {"tiles numbered by property",
         R"({"type": "tileset", "image": "s.png", "imagewidth": 20, "imageheight": 9, "tilewidth": 9, "tileheight": 4,
             "spacing": 1, "margin": 0, "columns": 2, "tilecount": 4,
             "properties": [{"name": "palette", "type": "int", "value": 6}],
             "tiles": [{"id": 3, "properties": [{"name": "sprite", "type": "int", "value": 42}]},
                       {"id": 0, "properties": [{"name": "sprite", "type": "int", "value": 7}]}]})",
         {{7, 0, 0, 9, 4}, {42, 10, 5, 9, 4}},
         6},
        {"tiles in grid order",
         R"({"image": "s.png", "imagewidth": 16, "imageheight": 4, "tilewidth": 8, "tileheight": 4, "margin": 0,
             "spacing": 0, "tilecount": 2})",
         {{0, 0, 0, 8, 4}, {1, 8, 0, 8, 4}},
         std::nullopt},
    };
    for (const auto& c : tilesets) {
        SCOPED_TRACE(c.name);
        const AtlasRead read = readAtlas(c.text, "t.tsj");
        ASSERT_THAT(read.problems, ElementsAre());
        EXPECT_EQ(read.atlas.image, "s.png");
        EXPECT_EQ(read.atlas.palette, c.palette);
        std::vector<std::vector<int>> frames;
        for (const AtlasFrame& f : read.atlas.frames) {
            frames.push_back({f.place.sprite, f.place.x, f.place.y, f.place.width, f.place.height});
        }
        EXPECT_EQ(frames, c.frames);
    }
}

// JSON that is no atlas is named by what it is, and told what to give.
TEST(AtlasRead, OtherJsonIsNamedByWhatItIs) {
    // These texts are valid JSON, so the message has to explain the shape that was found. The two
    // textures make the first a multipack even though their frame lists are empty, and a tileset
    // whose tiles have pictures of their own is told apart from one with a single picture.
    const struct {
        const char* name;
        const char* text;
        const char* says;
    } cases[] = {
        {"a multipack", R"({"textures": [{"frames": []}, {"frames": []}]})",
         "a Phaser 3 atlas of 2 textures; import takes a sheet of one picture: pack it as one texture"},
        {"a Tiled map", R"({"type": "map", "layers": [], "tilesets": [{"source": "t.tsj"}]})",
         "a Tiled map, not a tileset; give the tileset it uses (.tsj or .tsx)"},
        {"a settings file", R"({"name": "x", "version": 2})",
         "its keys are name, version; give the atlas sheet writes, a texture packer's JSON hash or array"},
        {"a number", "42", "JSON of one value"},
        {"an image collection",
         R"({"type": "tileset", "tilewidth": 8, "tileheight": 8, "tiles": [{"id": 0, "image": "a.png"}]})",
         "a tileset of a picture a tile (an image collection)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AtlasRead read = readAtlas(c.text, "a.json");
        // One message is expected and no follow-up complaints about missing frames or image. The
        // assert also makes reading problems[0] valid.
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_THAT(read.problems[0], HasSubstr("a.json: "));
        EXPECT_THAT(read.problems[0], HasSubstr(c.says));
    }
}

TEST(AtlasRead, RefusesWhatItCannotReadBackAndSaysWhich) {
    const auto frame = [](const char* name, const std::string& body) {
        return std::string(R"({"meta": {"image": "a.png"}, "frames": {")") + name + "\": " + body + "}}";
    };
    // The outer braces are left off so that a case can add sourceSize, rotated and other fields
    // after the rectangle before closing the object.
    const char* rect = R"("frame": {"x": 0, "y": 0, "w": 8, "h": 5})";
    // Each text is meant to be refused for one reason, with the fields around it kept plain.
    // Numbers are judged by how they are written as well as by value: 0.0 and 1e3 are refused
    // where a whole number is needed. In the case past the source's edge, x 3 plus width 8 is 11,
    // beyond the source's 10, although the frame is narrower than the source.
    const struct {
        const char* name;
        // An owning string, because many texts are joined at run time by frame(). A plain pointer
        // into such a temporary would dangle once the table was built.
        std::string text;
        const char* says;
    } cases[] = {
        {"not JSON", "{\"frames\": ", "a.json: not valid JSON"},
        {"number out of range", frame("S003", R"({"frame": {"x": 0, "y": 0, "w": 8, "h": 7e777}})"),
         "a.json: not valid JSON (a number too large to read)"},
        {"no frames", R"({"meta": {"image": "a.png"}})", "no \"frames\" object"},
        {"frames as text", R"({"meta": {"image": "a.png"}, "frames": "S001"})", "no \"frames\" object or array"},
        {"array frame with no name", R"({"meta": {"image": "a.png"}, "frames": [{"frame": {}}]})",
         "frames[0] has no filename naming its sprite"},
        {"array frame named twice", R"({"meta": {"image": "a.png"}, "frames": [
             {"filename": "S001P3.png", "frame": {"x": 0, "y": 0, "w": 8, "h": 5}},
             {"filename": "S001P3.png", "frame": {"x": 8, "y": 0, "w": 8, "h": 5}}]})",
         "frame S001P3.png is given twice"},
        {"name that would reach the terminal", frame("S001\\u001b[2J", std::string("{") + rect + "}"),
         "frame \"S001\\x1B[2J\" names no sprite"},
        {"no image", R"({"frames": {}})", "no meta.image"},
        {"image of no name", R"({"frames": {}, "meta": {"image": ""}})",
         "meta.image is empty; it must name the sheet's picture"},
        {"template frame's image of no name",
         R"([{"name": "S001", "x": 0, "y": 0, "width": 8, "height": 5, "image": ""}])",
         "frame S001: image is empty; it must name the sheet's picture"},
        {"image name that would reach the terminal", R"({"frames": {}, "meta": {"image": "a\u001b]0;x\u0007.png"}})",
         "meta.image \"a\\x1B]0;x\\x07.png\" holds control characters"},
        {"palette not a number", R"({"meta": {"image": "a.png", "palette": "3"}, "frames": {}})",
         "meta.palette is \"3\"; it must be a palette number, 0 to 9"},
        {"no such palette", R"({"meta": {"image": "a.png", "palette": 12}, "frames": {}})",
         "meta.palette is 12; it must be a palette number, 0 to 9"},
        {"no such colour", R"({"meta": {"image": "a.png", "transparentIndex": 16}, "frames": {}})",
         "meta.transparentIndex is 16; it must be a colour number, 0 to 15"},
        {"size not a size", R"({"meta": {"image": "a.png", "size": {"w": 512}}, "frames": {}})",
         "meta.size.h is missing"},
        {"frame of no sprite", frame("hero", std::string("{") + rect + "}"), "frame \"hero\" names no sprite"},
        {"no rectangle", frame("S003", "{}"), "frame S003 has no rectangle"},
        {"negative place", frame("S003", R"({"frame": {"x": -1, "y": 0, "w": 8, "h": 5}})"),
         "frame S003: frame.x is -1; it must be a whole number, 0 or more"},
        {"place as a fraction", frame("S003", R"({"frame": {"x": 0.0, "y": 0, "w": 8, "h": 5}})"),
         "frame S003: frame.x is 0.0; it must be a whole number, 0 or more"},
        {"place as text", frame("S003", R"({"frame": {"x": 0, "y": "0", "w": 8, "h": 5}})"),
         "frame S003: frame.y is \"0\"; it must be a whole number, 0 or more"},
        {"size in exponent form", frame("S003", R"({"frame": {"x": 0, "y": 0, "w": 1e3, "h": 5}})"),
         "frame S003: frame.w is 1000.0; it must be a whole number, 1 or more"},
        {"size missing", frame("S003", R"({"frame": {"x": 0, "y": 0, "w": 8}})"),
         "frame S003: frame.h is missing; it must be a whole number, 1 or more"},
        {"frame wider than its source", frame("S003", std::string("{") + rect + R"(, "sourceSize": {"w": 4, "h": 5}})"),
         "frame S003: frame is 8 × 5 at 0, 0 but sourceSize is 4 × 5; the frame must lie inside it"},
        {"frame placed past its source's edge",
         frame("S003",
               std::string("{") + rect +
                   R"(, "spriteSourceSize": {"x": 3, "y": 0, "w": 8, "h": 5}, "sourceSize": {"w": 10, "h": 5}})"),
         "frame S003: frame is 8 × 5 at 3, 0 but sourceSize is 10 × 5; the frame must lie inside it"},
        {"source rectangle of another size",
         frame("S003", std::string("{") + rect + R"(, "spriteSourceSize": {"x": 0, "y": 0, "w": 9, "h": 5}})"),
         "frame S003: frame is 8 × 5 but spriteSourceSize is 9 × 5; the two must agree"},
        {"offset source of no size",
         frame("S003", std::string("{") + rect + R"(, "spriteSourceSize": {"x": 1, "y": 0, "w": 8, "h": 5}})"),
         "frame S003: spriteSourceSize places the frame at 1, 0 but there is no sourceSize"},
        {"rotated as text", frame("S003", std::string("{") + rect + R"(, "rotated": "yes"})"),
         "frame S003: rotated is \"yes\"; it must be true or false"},
        {"trimmed with nothing to restore", frame("S003", std::string("{") + rect + R"(, "trimmed": true})"),
         "frame S003 is trimmed but gives no spriteSourceSize and sourceSize to restore it from"},
        // A JSON reader keeps one of two equal keys, and not every reader the same one.
        {"frame given twice", R"({"meta": {"image": "a.png"}, "frames": {
             "S001": {"frame": {"x": 0, "y": 0, "w": 8, "h": 5}},
             "S001": {"frame": {"x": 8, "y": 0, "w": 8, "h": 5}}}})",
         "frame S001 is given twice"},
        {"field given twice", frame("S003", R"({"frame": {"x": 0, "y": 0, "w": 8, "h": 5, "x": 4}})"),
         "\"x\" is given twice in frames.S003.frame"},
        {"meta given twice", R"({"meta": {"image": "a.png"}, "frames": {}, "meta": {"image": "b.png"}})",
         "\"meta\" is given twice in the top object"},
        {"nothing an atlas holds", "{}", "no \"frames\" object or array"},
        {"spritesmith frame of no height", R"({"coordinates": {"edit/S001P3.png": {"x": 0, "y": 0, "width": 8}}})",
         "frame edit/S001P3.png: height is missing"},
        {"spritesmith size of no height", R"({"coordinates": {}, "properties": {"width": 8}})",
         "properties.height is missing"},
        {"spritesmith frame given twice", R"({"coordinates": {"S001": {}, "S001": {}}})", "frame S001 is given twice"},
        {"template frame of no sprite named properties", R"({"properties": {"width": 8, "height": 5}})",
         "frame \"properties\" names no sprite"},
        {"template frame of no name", R"([{"x": 0, "y": 0, "width": 8, "height": 5}])",
         "frames[0] has no name naming its sprite"},
        {"template frames on two pictures", R"([
             {"name": "S001", "x": 0, "y": 0, "width": 8, "height": 5, "image": "a.png"},
             {"name": "S002", "x": 8, "y": 0, "width": 8, "height": 5, "image": "b.png"}])",
         "frame S002: image is \"b.png\" but the frames before say \"a.png\"; a sheet is one picture"},
        {"template frames of two sizes", R"({
             "S001": {"x": 0, "y": 0, "width": 8, "height": 5, "total_width": 16, "total_height": 5},
             "S002": {"x": 8, "y": 0, "width": 8, "height": 5, "total_width": 16, "total_height": 6}})",
         "frame S002: total_width × total_height is 16 × 6 but the frames before say 16 × 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AtlasRead read = readAtlas(c.text, "a.json");
        // Exactly one problem shows that the first mistake is not followed by others it causes. In
        // the spritesmith case with S001 given twice, both entries are empty objects, yet the
        // repeated name is the one thing reported and not the missing sizes.
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_THAT(read.problems[0], HasSubstr(c.says));
        EXPECT_THAT(read.problems[0], HasSubstr("a.json: "));
    }
}

// Deep nesting is refused before the tree is built: copying a tree that deep
// would overflow the stack.
TEST(AtlasRead, RefusesAFileNestedFarDeeperThanAnAtlasInOneLine) {
    // Places the nesting in a meta field that an atlas has no use for, so depth is the sole reason
    // to refuse it. The top object and meta are two levels already, so times levels of nesting
    // reach a depth of times + 2. Objects need a value at the centre, hence the "1"; arrays can
    // end empty.
    const auto nested = [](const std::string& open, const std::string& inner, const std::string& close, int times) {
        std::string text = R"({"frames": {}, "meta": {"image": "a.png", "extra": )";
        for (int i = 0; i < times; ++i) text += open;
        text += inner;
        for (int i = 0; i < times; ++i) text += close;
        return text + "}}";
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"70,000 objects", nested("{\"a\": ", "1", "}", 70000)},
        {"200,000 arrays", nested("[", "", "]", 200000)},
        {"one level too deep", nested("[", "", "]", maxAtlasNesting - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AtlasRead read = readAtlas(c.text, "deep.json");
        // The matcher compares the whole message and the whole list, so neither a second problem
        // nor different wording passes. The third case uses maxAtlasNesting - 1 levels, which with
        // the two outer ones is 17, one more than the 16 the message states.
        EXPECT_THAT(read.problems, ElementsAre("deep.json: nested more than 16 levels deep; an atlas has 4"));
    }
    // The other side of the limit: one level fewer makes a depth of exactly 16, which must still
    // be read without a problem. Together with the case above, this catches a limit that is off by
    // one in either direction.
    EXPECT_THAT(readAtlas(nested("[", "", "]", maxAtlasNesting - 2), "deep.json").problems, ElementsAre());
}

}  // namespace
