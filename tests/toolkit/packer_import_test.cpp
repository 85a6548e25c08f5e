// Sheets re-packed by a real packer (free-tex-packer-core, from the project's
// package lock, run by node) over export's files come back into the sprites:
// in each mode that changes the atlas, unchanged as packed, and an edit
// painted into a turned, trimmed frame reaches its sprite where it was painted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "sprites/catalogue.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Sprites are exported to picture files, laid out on one sheet by a node script, and imported
// again from the sheet's JSON. Where nothing was painted, the import must report no change and a
// snapshot of the game folder must equal the one taken before. Where a pixel was painted on the
// sheet, the test works out its place from the frame record and reads the same pixel back from the
// archive. The file names are relative and shared by the steps, so the order is export, pack,
// paint, import, and a new pack must come before its JSON is read.
const fs::path nodeModules = fs::path(MOK2_SOURCE_DIR) / "node_modules";
const fs::path packScript = fs::path(MOK2_SOURCE_DIR) / "tests" / "toolkit" / "pack_sheet.js";

class PackerImport : public GameFolderTest {
protected:
    // The scratch folder comes first: TearDown leaves it, skipped or not.
    void SetUp() override {
        GameFolderTest::SetUp();
        // GTEST_SKIP returns from SetUp, so the export below is not run, and gtest then leaves out
        // the test body as well.
        if (!fs::exists(nodeModules / "free-tex-packer-core")) {
            GTEST_SKIP() << "free-tex-packer-core is not installed: ./scripts/test installs it (npm ci)";
        }
        // Palette 3, where every entry has a colour of its own; index 0 transparent, as a packer trims it.
        const ProgramResult exported = toolkit(
            {"export", "-C", "game", "-o", "edit", "--palette", "3", "--transparent", "0", "--sprites", "0-59"});
        ASSERT_EQ(exported.exitStatus, 0) << exported.standardError;
    }

    // packed.json and packed.png from the folders, with the packer's options.
    static void pack(const nlohmann::json& options, const std::vector<std::string>& folders = {"edit"}) {
        ProgramRun run;
        run.program = "/usr/bin/env";
        // The script takes its arguments by position: the node_modules folder, the base name of
        // the output, the options as JSON text, then one or more folders. env finds node through
        // PATH.
        run.arguments = {"node", packScript.string(), nodeModules.string(), "packed", options.dump()};
        run.arguments.insert(run.arguments.end(), folders.begin(), folders.end());
        const ProgramResult packed = runProgram(run);
        // Fatal gtest assertions work only in functions returning void, which is why pack hands
        // nothing back and the atlas is read by packedAtlas. Failing here ends pack, not the test
        // that called it.
        ASSERT_EQ(packed.exitStatus, 0) << packed.standardError;
    }

    static nlohmann::json packedAtlas() {
        // Read anew on each call, so the result belongs to the latest pack. Text that does not
        // parse throws, which gtest reports as a failure of the test.
        std::ifstream in("packed.json");
        return nlohmann::json::parse(in);
    }

    // The frames, at the top or in a Phaser 3 atlas's one texture.
    static const nlohmann::json& framesOf(const nlohmann::json& atlas) {
        return atlas.contains("textures") ? atlas["textures"][0]["frames"] : atlas["frames"];
    }

    // Each frame record with its name, from any form.
    static std::vector<std::pair<std::string, nlohmann::json>> frames(const nlohmann::json& atlas) {
        std::vector<std::pair<std::string, nlohmann::json>> all;
        if (framesOf(atlas).is_array()) {
            for (const nlohmann::json& frame : framesOf(atlas)) all.emplace_back(frame["filename"], frame);
        } else {
            for (const auto& [name, frame] : framesOf(atlas).items()) all.emplace_back(name, frame);
        }
        return all;
    }

    static bool isTrimmed(const nlohmann::json& frame) {
        // Judged by size instead of the packer's own flag. The frame's w and h are those of the
        // picture before any turn, so a whole 40 × 36 picture that was turned still compares equal
        // and does not count as trimmed.
        return frame["frame"]["w"] != frame["sourceSize"]["w"] || frame["frame"]["h"] != frame["sourceSize"]["h"];
    }
};

TEST_F(PackerImport, EveryModeThatChangesTheAtlasGivesTheSpritesBackUnchanged) {
    fs::create_directory("copy");
    fs::copy_file("edit/S010P3.png", "copy/S010P3.png");  // the same picture twice: one rectangle, two names
    const struct {
        const char* mode;
        nlohmann::json options;
        std::vector<std::string> folders;
        bool array, rotated, trimmed, aliased;
    } cases[] = {
        {"hash, extensions, trim and rotation (the packer's defaults)",
         {{"exporter", "JsonHash"}},
         {"edit"},
         false,
         true,
         true,
         false},
        {"array, no extensions, whole frames",
         {{"exporter", "JsonArray"}, {"removeFileExtension", true}, {"allowTrim", false}, {"allowRotation", false}},
         {"edit"},
         true,
         false,
         false,
         false},
        {"array, extensions, trim and rotation",
         {{"exporter", "JsonArray"}, {"allowTrim", true}, {"allowRotation", true}},
         {"edit"},
         true,
         true,
         true,
         false},
        {"hash, no extensions or folders, rotation without trim",
         {{"exporter", "JsonHash"},
          {"removeFileExtension", true},
          {"prependFolderName", false},
          {"allowTrim", false},
          {"allowRotation", true}},
         {"edit"},
         false,
         true,
         false,
         false},
        {"Phaser 3's atlas of one texture", {{"exporter", "Phaser3"}}, {"edit"}, true, true, true, false},
        {"identical pictures packed once",
         {{"exporter", "JsonArray"}, {"detectIdentical", true}},
         {"edit", "copy"},
         true,
         true,
         true,
         true},
    };
    const FolderSnapshot before = snapshot(gameFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        pack(c.options, c.folders);
        // The packer did what the mode says, or the case would prove nothing.
        const nlohmann::json atlas = packedAtlas();
        EXPECT_EQ(framesOf(atlas).is_array(), c.array);
        bool rotated = false, trimmed = false, aliased = false;
        std::set<std::string> rectangles;
        for (const auto& [name, frame] : frames(atlas)) {
            rotated = rotated || frame["rotated"].get<bool>();
            trimmed = trimmed || isTrimmed(frame);
            aliased = aliased || !rectangles.insert(frame["frame"].dump()).second;
        }
        EXPECT_EQ(rotated, c.rotated);
        EXPECT_EQ(trimmed, c.trimmed);
        EXPECT_EQ(aliased, c.aliased);

        const ProgramResult imported =
            toolkit({"import", "-C", "game", "--transparent", "0", "--sheet", "packed.json"});
        EXPECT_EQ(imported.exitStatus, 0) << imported.standardError;
        EXPECT_THAT(imported.standardOutput, HasSubstr("nothing changed"));
        EXPECT_EQ(snapshot(gameFolder), before);
    }
}

TEST_F(PackerImport, AnEditInATurnedTrimmedFrameReachesItsSpriteWherePainted) {
    pack({{"exporter", "JsonArray"}, {"allowTrim", true}, {"allowRotation", true}});
    const nlohmann::json atlas = packedAtlas();
    std::string name;
    nlohmann::json frame;
    for (const auto& [n, f] : frames(atlas)) {
        if (f["rotated"].get<bool>() && isTrimmed(f) && f["spriteSourceSize"]["x"].get<int>() > 0) {
            name = n;
            frame = f;
            break;
        }
    }
    ASSERT_FALSE(name.empty()) << "the packer turned no trimmed frame";
    const int sprite = std::stoi(name.substr(name.find('S') + 1, 3));
    // A pixel of the sprite inside the part kept, and where a turn of 90°
    // clockwise puts it: the frame lies frame.h wide, its left column the
    // picture's bottom row.
    const int u = 1, v = 2;
    const int spriteX = frame["spriteSourceSize"]["x"].get<int>() + u;
    const int spriteY = frame["spriteSourceSize"]["y"].get<int>() + v;
    const int sheetX = frame["frame"]["x"].get<int>() + frame["frame"]["h"].get<int>() - 1 - v;
    const int sheetY = frame["frame"]["y"].get<int>() + u;
    // Paint it in an entry of palette 3 other than the one it has.
    const std::string exported =
        "edit/S" + std::string(3 - std::to_string(sprite).size(), '0') + std::to_string(sprite) + "P3.png";
    const ProgramResult painted = python(
        "from PIL import Image\n"
        "src = Image.open('" +
        exported +
        "')\n"
        "pal = src.getpalette()[:48]\n"
        "new = (src.getpixel((" +
        std::to_string(spriteX) + ", " + std::to_string(spriteY) +
        ")) % 15) + 1\n"
        "sheet = Image.open('packed.png').convert('RGBA')\n"
        "sheet.putpixel((" +
        std::to_string(sheetX) + ", " + std::to_string(sheetY) +
        "), tuple(pal[3 * new:3 * new + 3]) + (255,))\n"
        "sheet.save('packed.png')\n"
        "print(new)\n");
    ASSERT_EQ(painted.exitStatus, 0) << painted.standardError;

    const ProgramResult imported = toolkit({"import", "-C", "game", "--transparent", "0", "--sheet", "packed.json"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_THAT(imported.standardOutput, HasSubstr("imported 1 sprite: " + std::to_string(sprite)));
    EXPECT_EQ(archivedPixel(sprite, spriteX, spriteY), std::stoi(painted.standardOutput));
}

TEST_F(PackerImport, ATrimmedFrameWithNoTransparentIndexKnownNamesTheOptionThatTakesIt) {
    // Rotation is off and trimming is left at the packer's default, so the cut border is what the
    // import has to refuse.
    pack({{"exporter", "JsonHash"}, {"allowRotation", false}});
    const FolderSnapshot before = snapshot(gameFolder);
    const ProgramResult refused = toolkit({"import", "-C", "game", "--sheet", "packed.json"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_THAT(refused.standardError,
                HasSubstr("packed.png frame edit/S000P3.png: trimmed to 36 × 34 of 40 × 36, and the colour of the "
                          "cut border is not known; say which with --transparent N"));
    EXPECT_EQ(snapshot(gameFolder), before);
}

// A sheet packed from a folder of two palettes' files gives each sprite twice;
// --palette chooses the frames, as it chooses a folder's files.
TEST_F(PackerImport, FramesOfSeveralPalettesAreNamedOnceAndPaletteChoosesThem) {
    const ProgramResult exported =
        toolkit({"export", "-C", "game", "-o", "two", "--palette", "all", "--transparent", "0", "--sprites", "40-42"});
    ASSERT_EQ(exported.exitStatus, 0) << exported.standardError;
    for (const fs::directory_entry& file : fs::directory_iterator("two")) {
        const std::string name = file.path().filename().string();
        if (name.find("P3.") == std::string::npos && name.find("P5.") == std::string::npos) fs::remove(file.path());
    }
    pack({{"exporter", "JsonArray"}}, {"two"});
    const FolderSnapshot before = snapshot(gameFolder);
    const ProgramResult refused = toolkit({"import", "-C", "game", "--transparent", "0", "--sheet", "packed.json"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.standardError,
              "packed.json: 3 sprites come in palettes 3 and 5; take one with --palette N\n"
              "mok2dump: import refused (1 problem); nothing was written\n");
    for (const char* palette : {"3", "5"}) {
        const ProgramResult chosen =
            toolkit({"import", "-C", "game", "--transparent", "0", "--palette", palette, "--sheet", "packed.json"});
        EXPECT_EQ(chosen.exitStatus, 0) << chosen.standardError;
        EXPECT_THAT(chosen.standardOutput, HasSubstr("nothing changed"));
    }
    EXPECT_EQ(snapshot(gameFolder), before);
}

// spritesmith lays the pictures out whole (no trim, no turn) and its users
// save its coordinates, or one of its templates' JSON, beside the sheet.
class SpritesmithImport : public PackerImport {
protected:
    void SetUp() override {
        PackerImport::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before going on.
        if (IsSkipped()) {
            return;
        }
        if (!fs::exists(nodeModules / "spritesmith") || !fs::exists(nodeModules / "spritesheet-templates")) {
            GTEST_SKIP() << "spritesmith is not installed: ./scripts/test installs it (npm ci)";
        }
    }

    // The form picks the shape of the JSON written to smith.json; the sheet beside it is
    // smith.png. The pictures come from edit, so painting a sheet does not carry over to the next
    // call.
    static void smith(const std::string& form) {
        ProgramRun run;
        run.program = "/usr/bin/env";
        run.arguments = {"node", smithScript.string(), nodeModules.string(), "smith.json", form, "edit"};
        const ProgramResult packed = runProgram(run);
        ASSERT_EQ(packed.exitStatus, 0) << packed.standardError;
    }

    static inline const fs::path smithScript = fs::path(MOK2_SOURCE_DIR) / "tests" / "toolkit" / "smith_sheet.js";
};

TEST_F(SpritesmithImport, EachFormItsUsersSaveGivesTheSpritesBackUnchanged) {
    const FolderSnapshot before = snapshot(gameFolder);
    for (const char* form : {"result", "json", "json_array", "json_texture"}) {
        SCOPED_TRACE(form);
        smith(form);
        const ProgramResult imported = toolkit({"import", "-C", "game", "--transparent", "0", "--sheet", "smith.json"});
        EXPECT_EQ(imported.exitStatus, 0) << imported.standardError;
        EXPECT_THAT(imported.standardOutput, HasSubstr("nothing changed"));
        EXPECT_EQ(snapshot(gameFolder), before);
    }
}

TEST_F(SpritesmithImport, AnEditInOneFrameReachesThatSpriteOnly) {
    // A pixel of its own in each form, as the sprite keeps the edit of the one before.
    const struct {
        const char* form;
        int x, y;
    } cases[] = {{"result", 3, 4}, {"json_array", 5, 2}};
    for (const auto& [form, x, y] : cases) {
        SCOPED_TRACE(form);
        smith(form);
        std::ifstream in("smith.json");
        const nlohmann::json atlas = nlohmann::json::parse(in);
        nlohmann::json place = atlas.is_array() ? nlohmann::json() : atlas["coordinates"]["edit/S042P3.png"];
        for (const nlohmann::json& frame : atlas.is_array() ? atlas : nlohmann::json::array()) {
            if (frame["name"] == "S042P3") place = frame;
        }
        ASSERT_TRUE(place.is_object());
        const ProgramResult painted = python(
            "from PIL import Image\n"
            "src = Image.open('edit/S042P3.png')\n"
            "pal = src.getpalette()[:48]\n"
            "new = (src.getpixel((" +
            std::to_string(x) + ", " + std::to_string(y) +
            ")) % 15) + 1\n"
            "sheet = Image.open('smith.png').convert('RGBA')\n"
            "sheet.putpixel((" +
            std::to_string(place["x"].get<int>() + x) + ", " + std::to_string(place["y"].get<int>() + y) +
            "), tuple(pal[3 * new:3 * new + 3]) + (255,))\n"
            "sheet.save('smith.png')\n"
            "print(new)\n");
        ASSERT_EQ(painted.exitStatus, 0) << painted.standardError;

        const ProgramResult imported = toolkit({"import", "-C", "game", "--transparent", "0", "--sheet", "smith.json"});
        ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
        EXPECT_THAT(imported.standardOutput, HasSubstr("imported 1 sprite: 42"));
        EXPECT_EQ(archivedPixel(42, x, y), std::stoi(painted.standardOutput));
    }
}

}  // namespace
