// Which sprite a file or an atlas frame stands for.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/atlas_read.h"
#include "toolkit/sprite_file_name.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Tables of file names and atlas texts go through parseSpriteFileName and readAtlas, and what
// comes back is held against the expected values. An accepted name gives a sprite, an optional
// palette and a picture format, while a refused one gives an empty optional. A read atlas carries
// its data beside a list of problems: the good text must leave that list empty, and a bad text
// must put one entry in it. The tests share no state that changes, so they can run in any order.
TEST(SpriteFileName, ReadsTheNamesExportWritesInAnyCase) {
    const struct {
        const char* name;
        // Empty means the name must be refused; the palette and format in such a row are then not
        // compared, so their values are filler.
        std::optional<int> sprite;
        std::optional<int> palette;
        PictureFormat format;
    } cases[] = {
        {"S042P3.png", 42, 3, PictureFormat::png},
        {"s042p3.PNG", 42, 3, PictureFormat::png},
        {"S042.bmp", 42, std::nullopt, PictureFormat::bmp},
        {"S000P0.BMP", 0, 0, PictureFormat::bmp},
        {"S460.png", 460, std::nullopt, PictureFormat::png},    // read, refused later as no sprite
        {"S042P12.png", 42, 12, PictureFormat::png},            // likewise no palette 12
        {"S7.png", 7, std::nullopt, PictureFormat::png},
        {"hero.png", std::nullopt, std::nullopt, PictureFormat::png},
        {"S042P3.gif", std::nullopt, std::nullopt, PictureFormat::png},
        {"S042P3", std::nullopt, std::nullopt, PictureFormat::png},
        {"S042P.png", std::nullopt, std::nullopt, PictureFormat::png},
        {"S042P3x.png", std::nullopt, std::nullopt, PictureFormat::png},
        {"S042-edit.png", std::nullopt, std::nullopt, PictureFormat::png},
        {"S.png", std::nullopt, std::nullopt, PictureFormat::png},
        {"S12345.png", std::nullopt, std::nullopt, PictureFormat::png},
        {"S042P3.png.bak", std::nullopt, std::nullopt, PictureFormat::png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SpriteFileName> parsed = parseSpriteFileName(c.name);
        // Fatal on a mismatch: past this point a parsed name implies that c.sprite holds a value,
        // so it can be dereferenced.
        ASSERT_EQ(parsed.has_value(), c.sprite.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->sprite, *c.sprite);
            // Compared as optionals, so S042.bmp must give no palette at all, while S000P0.BMP
            // must give palette 0.
            EXPECT_EQ(parsed->palette, c.palette);
            EXPECT_EQ(parsed->format, c.format);
        }
    }
}

// S001 stands before S000 here, so the order of the text differs from the sprite order the test
// expects.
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

TEST(AtlasRead, ReadsTheFramesInSpriteOrder) {
    const AtlasRead read = readAtlas(goodAtlas, "sheet.json");
    EXPECT_THAT(read.problems, ElementsAre());
    EXPECT_EQ(read.atlas.image, "sheet.png");
    EXPECT_EQ(read.atlas.palette, 4);
    ASSERT_EQ(read.atlas.frames.size(), 2u);
    const SheetFrame& second = read.atlas.frames[1].place;
    EXPECT_EQ(read.atlas.frames[0].place.sprite, 0);
    EXPECT_EQ(read.atlas.frames[1].name, "S001");
    EXPECT_EQ(second.sprite, 1);
    EXPECT_EQ(std::vector<int>({second.x, second.y, second.width, second.height}),
              std::vector<int>({41, 0, 16, 8}));
}

TEST(AtlasRead, RefusesWhatItCannotReadBackAndSaysWhich) {
    // Wraps one frame in an otherwise complete atlas, so that its name or body is the one cause of
    // a problem: frame("S003", "{}") gives {"meta": {"image": "a.png"}, "frames": {"S003": {}}}.
    const auto frame = [](const char* name, const std::string& body) {
        return std::string(R"({"meta": {"image": "a.png"}, "frames": {")") + name + "\": " + body + "}}";
    };
    // A bare member without braces, so that a row can add others after it. The "cut source" row
    // sets its 8 × 5 against a sourceSize of 16 × 5, which must count as trimmed even with no
    // trimmed flag.
    const char* rect = R"("frame": {"x": 0, "y": 0, "w": 8, "h": 5})";
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"not JSON", "{\"frames\": ", "a.json: not valid JSON"},
        {"no frames", R"({"meta": {"image": "a.png"}})", "no \"frames\" object"},
        {"frames as an array", R"({"meta": {"image": "a.png"}, "frames": []})", "no \"frames\" object"},
        {"no image", R"({"frames": {}})", "no meta.image"},
        {"palette not a number", R"({"meta": {"image": "a.png", "palette": "3"}, "frames": {}})", "meta.palette"},
        {"frame of no sprite", frame("hero", std::string("{") + rect + "}"), "frame \"hero\" names no sprite"},
        {"no rectangle", frame("S003", "{}"), "frame S003 has no rectangle"},
        {"negative place", frame("S003", R"({"frame": {"x": -1, "y": 0, "w": 8, "h": 5}})"), "no rectangle"},
        {"rotated", frame("S003", std::string("{") + rect + R"(, "rotated": true})"), "frame S003 is rotated"},
        {"trimmed", frame("S003", std::string("{") + rect + R"(, "trimmed": true})"), "frame S003 is trimmed"},
        {"cut source", frame("S003", std::string("{") + rect + R"(, "sourceSize": {"w": 16, "h": 5}})"), "is trimmed"},
        {"same sprite twice", R"({"meta": {"image": "a.png"}, "frames": {
             "S3": {"frame": {"x": 0, "y": 0, "w": 8, "h": 5}},
             "S003": {"frame": {"x": 8, "y": 0, "w": 8, "h": 5}}}})", "frames S003 and S3 are the same sprite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AtlasRead read = readAtlas(c.text, "a.json");
        // A second entry would mean that one fault is reported twice or sets off another message.
        // Fatal, because problems[0] is read next.
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_THAT(read.problems[0], HasSubstr(c.says));
        EXPECT_THAT(read.problems[0], HasSubstr("a.json: "));
    }
}

}  // namespace
