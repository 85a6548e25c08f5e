// An edit in hand (a mod's pixels and colours, with what they were made
// against) committed through the one request every command uses: all or
// nothing under the lock, the old files kept as .orig, a step in the history
// under the edit's own label that undo takes back; an edit made against other
// pixels or colours is named and writes nothing, and so does a step that
// cannot be recorded.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "toolkit/folder_safety_fixture.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/game_files/import_history.h"
#include "toolkit/import/game_edit.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

constexpr int editedPalette = 5;

class GameEditRequest : public GameFolderSafety {
protected:
    // Sprite 42 with its first pixel's colour moved on one, and palette 5 with
    // its second colour's red changed, each with the base it was made against.
    static GameEdit modEdit(const GameFolder& game) {
        GameEdit edit;
        edit.command = "apply mymod";
        const std::vector<std::uint8_t> base = spritePixels(game, firstSprite);
        std::vector<std::uint8_t> pixels = base;
        pixels[0] = std::uint8_t((pixels[0] + 1) % 16);
        edit.sprites.push_back(spriteEditOfPixels(game.catalogue, firstSprite, pixels, base));
        PaletteRecord record = game.palettes[editedPalette];
        record.entries[1].red = std::uint8_t(record.entries[1].red ^ 0x40);
        edit.palettes.push_back({editedPalette, record, game.palettes[editedPalette]});
        return edit;
    }
};

TEST_F(GameEditRequest, AnEditInHandLandsWholeUnderItsOwnLabelAndUndoTakesItBack) {
    const FolderSnapshot before = snapshot(gameFolder);
    const std::vector<std::uint8_t> dataBefore = unpackedSpriteData();
    GameEdit edit;
    {
        const FolderLock lock(gameFolder);
        const GameFolder game = readGameFolder(gameFolder);
        edit = modEdit(game);
        const GameEditPlan plan = planGameEdit(lock, edit, &game);
        EXPECT_THAT(plan.spritesNotAtBase, IsEmpty());
        EXPECT_THAT(plan.palettesNotAtBase, IsEmpty());
        EXPECT_EQ(plan.changed, "1 sprite (1 pixel) and 1 palette colour");
        EXPECT_THAT(commitGameEdit(lock, plan), ElementsAre("Mok2.pal (the old one kept as Mok2.pal.orig)",
                                                            "Sprites.sqz (the old one kept as Sprites.sqz.orig)"));
    }
    const GameFolder now = readGameFolder(gameFolder);
    EXPECT_EQ(blockOf(now.spriteData, firstSprite), edit.sprites[0].block);
    EXPECT_EQ(now.palettes[editedPalette].entries[1].red, edit.palettes[0].record.entries[1].red);
    // Every other byte of the data as it was.
    std::vector<std::uint8_t> expected = dataBefore;
    const SpriteEntry& entry = now.catalogue[firstSprite];
    std::copy(edit.sprites[0].block.begin(), edit.sprites[0].block.end(), expected.begin() + entry.offset);
    EXPECT_TRUE(now.spriteData == expected);
    EXPECT_EQ(readFileBytes("game/Sprites.sqz.orig"), before.at("Sprites.sqz"));
    EXPECT_EQ(readFileBytes("game/Mok2.pal.orig"), before.at("Mok2.pal"));

    const History history = readHistory(gameFolder);
    ASSERT_EQ(history.steps.size(), 1u);
    EXPECT_EQ(history.steps[0].command, "apply mymod");
    EXPECT_EQ(history.steps[0].changed, "1 sprite (1 pixel) and 1 palette colour");

    const ProgramResult undone = toolkit({"undo", "-C", "game"});
    ASSERT_EQ(undone.exitStatus, 0) << undone.standardError;
    for (const char* name : {"Sprites.sqz", "Mok2.pal"}) {
        EXPECT_EQ(readFileBytes(gameFolder / name), before.at(name)) << name;
    }
}

TEST_F(GameEditRequest, AnEditMadeAgainstOtherPixelsOrColoursIsNamedAndWritesNothing) {
    const FolderLock lock(gameFolder);
    const GameFolder game = readGameFolder(gameFolder);
    GameEdit edit = modEdit(game);
    edit.sprites[0].base->at(0) ^= 0xFF;
    edit.palettes[0].base->entries[3].green ^= 0x10;
    const FolderSnapshot before = everything(gameFolder);
    const GameEditPlan plan = planGameEdit(lock, edit, &game);
    EXPECT_THAT(plan.spritesNotAtBase, ElementsAre(firstSprite));
    EXPECT_THAT(plan.palettesNotAtBase, ElementsAre(editedPalette));
    EXPECT_THROW(commitGameEdit(lock, plan), ToolError);
    EXPECT_THAT(differences(before, everything(gameFolder)), IsEmpty());
}

// A request from elsewhere that names no sprite or palette of the game, or
// planes of another size, is refused before anything is read or written.
TEST_F(GameEditRequest, AnEditOfNoSuchSpriteOrPaletteOrOfTheWrongSizeIsRefused) {
    const FolderLock lock(gameFolder);
    const GameFolder game = readGameFolder(gameFolder);
    const struct {
        const char* what;
        std::function<void(GameEdit&)> spoil;
        const char* says;
    } cases[] = {
        {"sprite 460", [](GameEdit& e) { e.sprites[0].sprite = 460; }, "no sprite 460 (sprites are 0 to 459)"},
        {"sprite -1", [](GameEdit& e) { e.sprites[0].sprite = -1; }, "no sprite -1 (sprites are 0 to 459)"},
        {"short planes", [](GameEdit& e) { e.sprites[0].block.pop_back(); }, "sprite 42: planes of "},
        {"a long base", [](GameEdit& e) { e.sprites[0].base->push_back(0); }, "sprite 42: planes of "},
        {"palette 10", [](GameEdit& e) { e.palettes[0].palette = 10; }, "no palette 10 (palettes are 0 to 9)"},
    };
    const FolderSnapshot before = everything(gameFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameEdit edit = modEdit(game);
        c.spoil(edit);
        try {
            planGameEdit(lock, edit, &game);
            ADD_FAILURE() << "planned";
        } catch (const ToolError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.says));
            EXPECT_THAT(error.what(), HasSubstr("nothing was written"));
        }
    }
    EXPECT_THAT(differences(before, everything(gameFolder)), IsEmpty());
}

// The disk fills as the history's kept copy or its index is written: no game
// file is replaced, no temporary is left, and the import says so.
TEST_F(GameEditRequest, AStepThatCannotBeRecordedWritesNothing) {
    for (const char* full : {"-Sprites.sqz.import-", ".index.json.import-"}) {
        SCOPED_TRACE(full);
        const FolderSnapshot before = everything(gameFolder);
        ProgramRun run = importRun("edit/S042P3.png");
        fullDiskAt(run, full);
        const ProgramResult result = runProgram(run);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_THAT(result.standardError, HasSubstr(": cannot write: No space left on device; nothing was written"));
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_THAT(differences(before, everything(gameFolder)), IsEmpty());
    }
}

}  // namespace
