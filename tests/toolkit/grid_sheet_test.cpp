// Sheets on a grid: the sizes `list --same-size` groups, the cells and the
// tileset a tile editor opens (drawn by Tiled's own tmxrasterizer, when
// installed), and a grid sheet read back by import.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sprites/catalogue.h"
#include "toolkit/folder_safety_fixture.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Runs the toolkit's list, sheet and import commands on grid sheets and checks their pictures,
// JSON atlases and tilesets against sizes worked out here. Most tests follow one path: sheet
// writes the files, a Python script or Tiled reads or edits them, and import takes them back
// through the atlas or the tileset. A round trip without an edit must leave the game folder's
// snapshot equal, and an edit must reach exactly the sprite whose frame it lies in. The rest cover
// failures: writes that cannot finish, files that are not usable tilesets, and wrong options.
class GridSheet : public GameFolderTest {};

// These two programs are optional: the tests that need them skip when the path does not exist.
const fs::path tmxRasterizer = "/usr/bin/tmxrasterizer";
const fs::path tiledProgram = "/usr/bin/tiled";

// A file that is absent or not valid JSON makes parse throw, which fails the test that called
// this.
nlohmann::json readJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

TEST_F(GridSheet, SameSizeGroupsHoldEverySpriteOnceAndEachMakesAGridWithoutSpareRoom) {
    const ProgramResult json = toolkit({"list", "-C", "game", "--same-size", "--json"});
    ASSERT_EQ(json.exitStatus, 0) << json.standardError;
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    std::set<int> seen;
    // No group can hold more than all the sprites, so this start lets the first group pass the
    // descending check.
    std::size_t lastCount = spriteCount;
    for (const nlohmann::json& group : nlohmann::json::parse(json.standardOutput)) {
        const std::size_t count = group["count"];
        EXPECT_EQ(count, group["sprites"].size());
        EXPECT_LE(count, lastCount) << "the largest groups come first";
        lastCount = count;
        for (const int sprite : group["sprites"]) {
            // insert reports false for a number already seen. Together with the size check after
            // the loop, this proves that the groups cover the sprites without overlap or gap.
            EXPECT_TRUE(seen.insert(sprite).second) << "sprite " << sprite << " in two groups";
            EXPECT_EQ(catalogue[std::size_t(sprite)].width, group["width"]);
            EXPECT_EQ(catalogue[std::size_t(sprite)].height, group["height"]);
        }
    }
    EXPECT_EQ(seen.size(), std::size_t(spriteCount));

    // The text's last column is a sprite list as --sprites takes it.
    const ProgramResult text = toolkit({"list", "-C", "game", "--same-size"});
    ASSERT_EQ(text.exitStatus, 0) << text.standardError;
    std::istringstream lines(text.standardOutput);
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header, "width height count sprites");
    int width = 0;
    int height = 0;
    int count = 0;
    std::string sprites;
    // Reads the first group's row. The sprite list must contain no spaces, or >> would stop
    // partway through it and the frame count below would not match.
    ASSERT_TRUE(lines >> width >> height >> count >> sprites);
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "group.png", "--grid", "--padding", "0", "--sprites", sprites})
                  .exitStatus,
              0);
    const nlohmann::json atlas = readJson("group.json");
    EXPECT_EQ(atlas["frames"].size(), std::size_t(count));
    // Without --width the sheet may be 512 pixels wide, and a group smaller than a full row
    // narrows it. For sprites 32 wide and a count of 20, that gives 16 columns and (20 + 15) / 16
    // = 2 rows. Padding 0 makes the size an exact multiple of the sprite's.
    const int columns = std::min(512 / width, count);
    EXPECT_EQ(atlas["meta"]["size"]["w"], columns * width);
    EXPECT_EQ(atlas["meta"]["size"]["h"], (count + columns - 1) / columns * height);
}

TEST_F(GridSheet, TheTilesetDescribesTheSheetAndTiledDrawsEachTileAsItsCell) {
    // The tileset goes into a folder of its own so that its image path has to be written relative
    // to it, as "../sheet.png".
    fs::create_directory("map");
    const FolderSnapshot game = snapshot(gameFolder);
    // Three cells of 41 with two gaps of 2 take 127 pixels, and a fourth would need 170, more than
    // the 130 allowed. Five sprites therefore fill two rows, 37 + 2 + 37 = 76 pixels high, which
    // is the size the script expects.
    const ProgramResult made =
        toolkit({"sheet",         "-C",      "game",      "-o",        "sheet.png", "--grid",         "--cell",
                 "41x37",         "--align", "centre",    "--padding", "2",         "--width",        "130",
                 "--transparent", "1",       "--palette", "7",         "--sprites", "0,42,56-57,209", "--tileset",
                 "map/tiles.tsx"});
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    EXPECT_EQ(snapshot(gameFolder), game);
    // Read with Python's own XML and picture readers: every attribute a tile
    // editor needs, each sprite inside the cell of the tile that names it, and
    // no colour key: palette 7's entry 1 has the colour of entries 4 and 5,
    // which must stay visible, so the picture's own transparency says which.
    const ProgramResult checked = python(R"(
import json, xml.etree.ElementTree as ET
from PIL import Image
t = ET.parse('map/tiles.tsx').getroot()
image = t.find('image')
sheet = Image.open('sheet.png')
atlas = json.load(open('sheet.json'))
assert t.tag == 'tileset', t.tag
assert (t.get('tilewidth'), t.get('tileheight'), t.get('spacing')) == ('41', '37', '2'), t.attrib
assert (t.get('columns'), t.get('tilecount')) == ('3', '5'), t.attrib
assert image.get('source') == '../sheet.png', image.attrib
assert (int(image.get('width')), int(image.get('height'))) == sheet.size == (127, 76), (image.attrib, sheet.size)
assert image.get('trans') is None, image.get('trans')
assert sheet.info.get('transparency') == 1, sheet.info
assert sheet.getpalette()[3:6] == sheet.getpalette()[12:15] and 4 in sheet.getdata()
for tile in t.findall('tile'):
    k = int(tile.get('id'))
    sprite = int(tile.find('properties/property[@name="sprite"]').get('value'))
    f = atlas['frames']['S%03d' % sprite]['frame']
    cx, cy = k % 3 * 43, k // 3 * 39
    assert cx <= f['x'] and f['x'] + f['w'] <= cx + 41 and cy <= f['y'] and f['y'] + f['h'] <= cy + 37, (k, sprite, f)
print(len(t.findall('tile')))
)");
    // The script finds tile k's cell by steps of 43 and 39, the cell size plus the padding: tile 4
    // is in column 1 of row 1, at (43, 39). The printed number is the count of tiles that passed.
    ASSERT_EQ(checked.exitStatus, 0) << checked.standardError;
    EXPECT_EQ(checked.standardOutput, "5\n");

    // The skip comes after the checks that need only Python, so those still run where Tiled is
    // absent.
    if (!fs::exists(tmxRasterizer)) {
        GTEST_SKIP() << "Tiled's tmxrasterizer is not installed (Debian's tiled package)";
    }
    // A one-row map of the tiles in reverse order, drawn by Tiled's own reader.
    std::ofstream("map/map.tmx") << R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.5" orientation="orthogonal" renderorder="right-down" width="5" height="1" tilewidth="41" tileheight="37" infinite="0">
 <tileset firstgid="1" source="tiles.tsx"/>
 <layer id="1" name="sprites" width="5" height="1">
  <data encoding="csv">5,4,3,2,1</data>
 </layer>
</map>
)";
    // The map's numbers are tile ids plus the firstgid of 1, so its "5,4,3,2,1" means tiles 4 down
    // to 0. That is why the comparison below looks up tile 4 - slot for each slot.
    ProgramRun draw;
    draw.program = tmxRasterizer;
    draw.arguments = {"map/map.tmx", "drawn.png"};
    // The offscreen platform lets the Qt program draw without a display, and the runtime folder is
    // pointed at the test's own directory.
    draw.setEnvironment = {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", fs::current_path().string()}};
    draw.deadlineSeconds = 120;
    const ProgramResult drawn = runProgram(draw);
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.standardError;
    // The script counts differing pixels over the five cells. Two fully transparent pixels count
    // as equal whatever colour lies under them, because the two pictures may store different
    // values there.
    const ProgramResult same = python(R"(
from PIL import Image
sheet = Image.open('sheet.png').convert('RGBA')
drawn = Image.open('drawn.png').convert('RGBA')
assert drawn.size == (5 * 41, 37), drawn.size
def seen(p):
    return (0, 0, 0, 0) if p[3] == 0 else p
wrong = 0
for slot in range(5):
    k = 4 - slot
    cx, cy = k % 3 * 43, k // 3 * 39
    for y in range(37):
        for x in range(41):
            wrong += seen(drawn.getpixel((slot * 41 + x, y))) != seen(sheet.getpixel((cx + x, cy + y)))
print(wrong)
)");
    ASSERT_EQ(same.exitStatus, 0) << same.standardError;
    EXPECT_EQ(same.standardOutput, "0\n");
}

TEST_F(GridSheet, AGridSheetImportsBackLikeAPackedOneAndItsEmptyCellSpaceIsNoSprite) {
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "grid.png", "--grid", "--align", "centre", "--palette", "2",
                       "--sprites", "40-44"})
                  .exitStatus,
              0);
    // The unedited sheet is imported first, so that the single change reported later can only come
    // from the edit.
    const FolderSnapshot before = snapshot(gameFolder);
    const ProgramResult unchanged = toolkit({"import", "-C", "game", "--sheet", "grid.json"});
    ASSERT_EQ(unchanged.exitStatus, 0) << unchanged.standardError;
    EXPECT_THAT(unchanged.standardOutput, HasSubstr("nothing changed"));
    EXPECT_EQ(snapshot(gameFolder), before);

    // One pixel changed inside sprite 42's frame, and every pixel of the
    // cells' spare room (outside all frames) painted over.
    const nlohmann::json atlas = readJson("grid.json");
    const nlohmann::json frame = atlas["frames"]["S042"]["frame"];
    // The new number is the old one plus 1, modulo 16, so it is certain to differ from what the
    // archive holds. The script prints it for the comparison at the end. If import took spare room
    // for sprite pixels, the 9s painted there would show up as further imported sprites.
    const ProgramResult edited = python(
        "import json\n"
        "from PIL import Image\n"
        "im = Image.open('grid.png')\n"
        "im.load()\n"
        "frames = [f['frame'] for f in json.load(open('grid.json'))['frames'].values()]\n"
        "inside = lambda x, y: any(f['x'] <= x < f['x'] + f['w'] and f['y'] <= y < f['y'] + f['h'] for f in frames)\n"
        "for y in range(im.size[1]):\n"
        "    for x in range(im.size[0]):\n"
        "        if not inside(x, y): im.putpixel((x, y), 9)\n"
        "x, y = " +
        std::to_string(frame["x"].get<int>() + 3) + ", " + std::to_string(frame["y"].get<int>()) +
        "\n"
        "new = (im.getpixel((x, y)) + 1) % 16\n"
        "im.putpixel((x, y), new)\n"
        "im.save('grid.png')\n"
        "print(new)\n");
    ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    const ProgramResult imported = toolkit({"import", "-C", "game", "--sheet", "grid.json"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_THAT(imported.standardOutput, HasSubstr("imported 1 sprite: 42"));

    // The edit was made 3 pixels right of the frame's corner and on its top row, so it must appear
    // at (3, 0) in the sprite itself.
    EXPECT_EQ(archivedPixel(42, 3, 0), std::stoi(edited.standardOutput));
}

// A sheet, its atlas and its tileset are one result: when one of them cannot
// be written (a folder at its name, a disk that fills), the three are left as
// the run before made them, and no temporary is left.
TEST_F(GridSheet, TheSheetAtlasAndTilesetArePutInPlaceAllOrNone) {
    // This run serves only to measure a picture and an atlas of the full sprite range; both files
    // are removed before the cases start.
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "big.png", "--sprites", "0-459"}).exitStatus, 0);
    const std::uintmax_t sheetBytes = fs::file_size("big.png");
    const std::uintmax_t atlasBytes = fs::file_size("big.json");
    ASSERT_LT(sheetBytes, atlasBytes) << "a limit between them fails the atlas alone";
    fs::remove("big.png");
    fs::remove("big.json");
    // Makes the files that must survive. It takes sprites 0-3 while the cases ask for others, so a
    // file replaced by a failed run would differ from the one kept here.
    const std::vector<std::string> earlier = {"sheet",  "-C",        "game", "-o",        "s.png",
                                              "--grid", "--sprites", "0-3",  "--tileset", "t.tsx"};
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        // The largest file the program may write, or nullopt for no limit. The second case sets it
        // halfway between the two measured sizes: with 60000 and 100000 bytes it would be 80000,
        // which a picture of 60000 fits and an atlas of 100000 does not.
        std::optional<rlim_t> limit;
        const char* names;
    } cases[] = {
        {"a tileset's name that is a folder",
         {"sheet", "-C", "game", "-o", "s.png", "--grid", "--sprites", "4-9", "--tileset", "other.tsx"},
         std::nullopt,
         "other.tsx: Is a directory"},
        {"a disk that fills at the atlas",
         {"sheet", "-C", "game", "-o", "s.png", "--grid", "--sprites", "0-459", "--tileset", "t.tsx"},
         rlim_t((sheetBytes + atlasBytes) / 2),
         "s.json: File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round builds its starting state anew, since the end of the round removes the files.
        ASSERT_EQ(toolkit(earlier).exitStatus, 0);
        fs::create_directory("other.tsx");
        // Taken after the folder other.tsx exists, so that folder is part of the state the failed
        // run has to leave alone.
        const auto before = everything(".");
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.arguments = c.arguments;
        run.fileSizeLimit = c.limit;
        const ProgramResult result = runProgram(run);
        EXPECT_EQ(result.exitStatus, 1);
        // The whole of standard error is compared, so a second message or a different program
        // prefix would fail as well.
        EXPECT_EQ(result.standardError, std::string("mok2dump: ") + c.names + "\n");
        EXPECT_TRUE(everything(".") == before) << "every file as the run before left it, no temporary";
        // remove_all is used because other.tsx is a folder while the other three are files.
        for (const char* made : {"s.png", "s.json", "t.tsx", "other.tsx"}) fs::remove_all(made);
    }
}

// The tileset sheet --tileset writes is an atlas import reads: every tile's
// sprite cut from its cell where --align put it, in the palette and with the
// transparent index the tileset's own properties keep.
TEST_F(GridSheet, TheTilesetImportsBackAsTheAtlasDoesAndAnEditLandsOnItsSprite) {
    fs::create_directory("map");
    ASSERT_EQ(toolkit({"sheet",     "-C",        "game",           "-o",        "sheet.png",
                       "--grid",    "--cell",    "41x37",          "--align",   "centre",
                       "--padding", "2",         "--transparent",  "1",         "--palette",
                       "7",         "--sprites", "0,42,56-57,209", "--tileset", "map/tiles.tsx"})
                  .exitStatus,
              0);
    const FolderSnapshot before = snapshot(gameFolder);
    // Neither --palette nor --transparent is given, so both have to come from the tileset for the
    // sheet to match the game.
    const ProgramResult unchanged = toolkit({"import", "-C", "game", "--sheet", "map/tiles.tsx"});
    ASSERT_EQ(unchanged.exitStatus, 0) << unchanged.standardError;
    EXPECT_THAT(unchanged.standardOutput, HasSubstr("nothing changed"));
    EXPECT_EQ(snapshot(gameFolder), before);

    const nlohmann::json frame = readJson("sheet.json")["frames"]["S042"]["frame"];
    // The pixel at (5, 1) of sprite 42 moves on by 3, modulo 16. Index 1 is the transparent one
    // here, so a result of 1 is replaced by 2: an old value of 14 gives 17 % 16 = 1 and becomes 2.
    // The picture is saved with transparency=1 so that it still agrees with the tileset.
    const ProgramResult edited = python(
        "from PIL import Image\n"
        "im = Image.open('sheet.png')\n"
        "x, y = " +
        std::to_string(frame["x"].get<int>() + 5) + ", " + std::to_string(frame["y"].get<int>() + 1) +
        "\n"
        "new = (im.getpixel((x, y)) + 3) % 16\n"
        "new = new if new != 1 else 2\n"
        "im.putpixel((x, y), new)\n"
        "im.save('sheet.png', transparency=1)\n"
        "print(new)\n");
    ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    const ProgramResult imported = toolkit({"import", "-C", "game", "--sheet", "map/tiles.tsx"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_THAT(imported.standardOutput, HasSubstr("imported 1 sprite: 42"));
    EXPECT_EQ(archivedPixel(42, 5, 1), std::stoi(edited.standardOutput));
}

// Tiled itself reads the tileset sheet wrote and saves it as JSON (.tsj),
// which import reads as it reads the XML.
TEST_F(GridSheet, TiledsJsonOfTheTilesetImportsBackToo) {
    if (!fs::exists(tiledProgram)) {
        GTEST_SKIP() << "Tiled is not installed (Debian's tiled package)";
    }
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "sheet.png", "--grid", "--align", "centre", "--palette", "2",
                       "--sprites", "40-44", "--tileset", "tiles.tsx"})
                  .exitStatus,
              0);
    ProgramRun convert;
    convert.program = tiledProgram;
    convert.arguments = {"--export-tileset", "json", "tiles.tsx", "tiles.tsj"};
    convert.setEnvironment = {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", fs::current_path().string()}};
    convert.deadlineSeconds = 120;
    const ProgramResult converted = runProgram(convert);
    ASSERT_EQ(converted.exitStatus, 0) << converted.standardError;
    // Confirms that Tiled's export is a tileset before import is judged on it.
    ASSERT_EQ(readJson("tiles.tsj")["type"], "tileset");
    const FolderSnapshot before = snapshot(gameFolder);
    const ProgramResult imported = toolkit({"import", "-C", "game", "--sheet", "tiles.tsj"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
    EXPECT_THAT(imported.standardOutput, HasSubstr("nothing changed"));
    EXPECT_EQ(snapshot(gameFolder), before);
}

// A tileset made by hand: no sprite property on its tiles (tile N is sprite
// N) and none of sheet's own properties (--palette says which). Other XML is
// named by what it is.
TEST_F(GridSheet, AHandMadeTilesetIsReadInGridOrderAndOtherXmlIsNamed) {
    // The sprites start at 0 without a gap, so once the properties are stripped a tile's id still
    // equals its sprite's number.
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "sheet.png", "--grid", "--palette", "3", "--sprites", "0-5",
                       "--tileset", "tiles.tsx"})
                  .exitStatus,
              0);
    // Removes the tile elements and the tileset's own properties. Adding the two findall lists
    // makes a separate list, so removing elements from root does not disturb the loop. plain.tsx
    // stays in the same folder, which keeps its relative image path valid.
    const ProgramResult stripped = python(
        "import xml.etree.ElementTree as ET\n"
        "t = ET.parse('tiles.tsx')\n"
        "root = t.getroot()\n"
        "for e in root.findall('tile') + root.findall('properties'): root.remove(e)\n"
        "t.write('plain.tsx')\n");
    ASSERT_EQ(stripped.exitStatus, 0) << stripped.standardError;
    const FolderSnapshot before = snapshot(gameFolder);
    const ProgramResult plain = toolkit({"import", "-C", "game", "--palette", "3", "--sheet", "plain.tsx"});
    ASSERT_EQ(plain.exitStatus, 0) << plain.standardError;
    EXPECT_THAT(plain.standardOutput, HasSubstr("nothing changed"));

    const struct {
        const char* file;
        const char* text;
        const char* says;
    } cases[] = {
        {"map.tmx", "<?xml version=\"1.0\"?>\n<map version=\"1.5\"><tileset firstgid=\"1\" source=\"t.tsx\"/></map>",
         "map.tmx: a Tiled map, not a tileset; give the tileset it uses (.tsx)"},
        {"pictures.tsx",
         "<tileset tilewidth=\"8\" tileheight=\"8\"><tile id=\"0\"><image source=\"a.png\"/></tile></tileset>",
         "pictures.tsx: a tileset of a picture a tile (an image collection)"},
        {"broken.tsx", "<tileset tilewidth=\"8\"", "broken.tsx: not valid XML"},
        {"bad.tsx", "<tileset tilewidth=\"-8\" tileheight=\"8\"><image source=\"sheet.png\"/></tileset>",
         "bad.tsx: <tileset> tilewidth=\"-8\" is no whole number"},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // import opens it.
        std::ofstream(c.file) << c.text;
        const ProgramResult refused = toolkit({"import", "-C", "game", "--palette", "3", "--sheet", c.file});
        EXPECT_EQ(refused.exitStatus, 1) << c.file;
        EXPECT_THAT(refused.standardError, HasSubstr(c.says)) << c.file;
    }
    // One snapshot covers the plain import and the four refusals together.
    EXPECT_EQ(snapshot(gameFolder), before);
}

// Wrong options end with status 2, unlike the refused files above, which end with 1. The cases
// cover options given without --grid, malformed or zero cell sizes, an unknown alignment, a cell
// too small for sprite 0 and a tileset name with the wrong extension. In each of them no sheet may
// be left behind.
TEST_F(GridSheet, TheGridsOptionsAreRefusedWithoutAGridOrWithAWrongName) {
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--cell", "16x16"}, "--cell requires --grid"},
        {{"--tileset", "t.tsx"}, "--tileset requires --grid"},
        {{"--align", "centre"}, "--align requires --grid"},
        {{"--grid", "--cell", "16"}, "'16' is not a cell size WxH"},
        {{"--grid", "--cell", "0x8"}, "'0x8' is not a cell size WxH"},
        {{"--grid", "--align", "middle"}, "--align"},
        {{"--grid", "--cell", "8x8"}, "--cell 8x8 is smaller than sprite 0"},
        {{"--grid", "--tileset", "t.xml"}, "--tileset t.xml: a tileset is a .tsx file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"sheet", "-C", "game", "-o", "s.png"};
        // The case's options follow a command that is otherwise complete, so the refusal is due to
        // them and not to a missing argument.
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = toolkit(arguments);
        EXPECT_EQ(result.exitStatus, 2) << c.says;
        EXPECT_THAT(result.standardError, HasSubstr(c.says));
        EXPECT_FALSE(fs::exists("s.png")) << c.says;
    }
}

}  // namespace
