// mok2dump --mod: the viewer shows a copy of the game with a mod over it,
// and D dumps the modded sprite byte for byte as the viewer of a folder the
// mod was applied to would, while the copy's game files keep their bytes; a
// mod that does not fit is refused in one line before the screen starts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/folder_safety_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ModPreview : public GameFolderTest {
protected:
    // pristine/ a copy of the demo folder; game/ with sprite 0 edited by
    // import and packed into edit.m2mod.
    void SetUp() override {
        GameFolderTest::SetUp();
        fs::copy("game", "pristine", fs::copy_options::recursive);
        run({"export", "-C", "game", "-o", "e", "--palette", "0", "--sprites", "0"});
        const ProgramResult edited = editOnePixel("e/S000P0.png", {.x = 1, .y = 1, .step = 3});
        ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
        run({"import", "-C", "game", "e/S000P0.png"});
        run({"pack", "-C", "game", "-o", "edit.m2mod"});
    }

    static void run(const std::vector<std::string>& arguments) {
        const ProgramResult result = toolkit(arguments);
        ASSERT_EQ(result.exitStatus, 0) << testing::PrintToString(arguments) << ": " << result.standardError;
    }

    // mok2dump with these arguments in the folder, the keys piped in.
    static ProgramResult viewer(const fs::path& folder, std::vector<std::string> arguments, const std::string& keys) {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.arguments = std::move(arguments);
        run.workingDir = folder;
        run.standardInput = keys;
        return runProgram(run);
    }
};

}  // namespace

TEST_F(ModPreview, TheViewerShowsAndDumpsTheModdedSpriteAndLeavesTheGameFilesAsTheyWere) {
    // What the viewer of the edited folder itself dumps.
    ASSERT_EQ(runViewerIn("game", "d\x1b").exitStatus, 0);
    const std::vector<std::uint8_t> edited = readFileBytes("game/S000P0.bmp");
    ASSERT_EQ(runViewerIn("pristine", "d\x1b").exitStatus, 0);
    ASSERT_NE(readFileBytes("pristine/S000P0.bmp"), edited) << "the edit does not show in the dump";
    fs::remove("pristine/S000P0.bmp");

    const FolderSnapshot before = snapshot("pristine");
    const ProgramResult previewed = viewer("pristine", {"--mod", "../edit.m2mod"}, "d\x1b");
    ASSERT_EQ(previewed.exitStatus, 0) << previewed.standardError;
    EXPECT_EQ(readFileBytes("pristine/S000P0.bmp"), edited);
    // The game's files as they were, and the working copy gone at Esc.
    fs::remove("pristine/S000P0.bmp");
    EXPECT_EQ(snapshot("pristine"), before);

    // The folder named after the mods does as well.
    const ProgramResult named = viewer(".", {"--mod=edit.m2mod", "pristine"}, "d\x1b");
    ASSERT_EQ(named.exitStatus, 0) << named.standardError;
    EXPECT_EQ(readFileBytes("pristine/S000P0.bmp"), edited);
}

TEST_F(ModPreview, AModThatDoesNotFitOrACommandLineThatMakesNoSenseIsRefusedBeforeTheScreenStarts) {
    // A copy whose sprite 0 is neither the mod's base nor its version.
    fs::copy("pristine", "other", fs::copy_options::recursive);
    run({"export", "-C", "other", "-o", "o", "--palette", "0", "--sprites", "0"});
    const ProgramResult changed = editOnePixel("o/S000P0.png", {.x = 2, .y = 2, .step = 7});
    ASSERT_EQ(changed.exitStatus, 0) << changed.standardError;
    run({"import", "-C", "other", "o/S000P0.png"});
    const FolderSnapshot before = snapshot("other");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        const char* says;
    } cases[] = {
        {"a copy of another sprite 0", {"--mod", "../edit.m2mod"}, 1, "sprite 0"},
        {"no mod after --mod", {"--mod"}, 2, "--mod needs a mod file or folder"},
        {"two folders", {"--mod", "../edit.m2mod", "a", "b"}, 2, "b is none of that"},
        {"no such mod", {"--mod", "../none.m2mod"}, 1, "none.m2mod"},
        {"an empty name", {"--mod="}, 2, "a mod's name is empty; name a mod file (NAME.m2mod) or a mod folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult refused = viewer("other", c.arguments, "\x1b");
        EXPECT_EQ(refused.exitStatus, c.status);
        EXPECT_THAT(refused.standardError, HasSubstr(c.says));
        EXPECT_EQ(refused.standardOutput, "") << "the viewer started";
        EXPECT_EQ(snapshot("other"), before);
    }
}

TEST_F(ModPreview, TheViewerTakesAPreviewOnlyWholeFromADescriptorOfItsOwnAndSaysWhyNot) {
    writeFileBytes("short", std::vector<std::uint8_t>{'M', '2', 'P', 'R', 'E', 'V', 'I', 'E', 'W', '1', 9, 9, 9});
    const FolderSnapshot before = snapshot("pristine");
    const struct {
        const char* what;
        std::string descriptor;
        const char* openedOn3;  // what the shell opens on descriptor 3, if anything
        int status;
        const char* says;
    } cases[] = {
        {"its standard input", "0", nullptr, 2, "descriptor 0 is a standard stream"},
        {"its standard output", "1", nullptr, 2, "descriptor 1 is a standard stream"},
        {"its standard error, which must still carry the refusal", "2", nullptr, 2,
         "descriptor 2 is a standard stream"},
        {"one that is not open", "9", nullptr, 2, "descriptor 9 is not open"},
        {"a preview cut short", "3", "../short", 1, "on descriptor 3 is not whole"},
        {"a folder", "3", "..", 1, "on descriptor 3 is not whole: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.program = "/bin/sh";
        run.arguments = {"-c",
                         std::string("exec \"$0\" --preview-fd ") + c.descriptor + (c.openedOn3 ? " 3<\"$1\"" : ""),
                         builtProgram("mok2view").string(), c.openedOn3 ? c.openedOn3 : ""};
        run.workingDir = "pristine";
        run.standardInput = "\x1b";
        const ProgramResult refused = runProgram(run);
        EXPECT_EQ(refused.exitStatus, c.status);
        EXPECT_THAT(refused.standardError, HasSubstr(c.says));
        EXPECT_EQ(refused.standardOutput, "") << "the viewer started";
        EXPECT_EQ(snapshot("pristine"), before);
    }

    // Started with its standard input closed, mok2dump still hands over on a
    // descriptor that is none of the viewer's standard streams.
    ProgramRun closedInput;
    closedInput.program = "/bin/sh";
    closedInput.arguments = {"-c", "exec \"$0\" --mod ../edit.m2mod 0<&-", builtProgram("mok2dump").string()};
    closedInput.workingDir = "pristine";
    const ProgramResult handed = runProgram(closedInput);
    EXPECT_EQ(handed.exitStatus, 0) << handed.standardError;
    EXPECT_THAT(handed.standardError, Not(HasSubstr("standard stream")));
}
