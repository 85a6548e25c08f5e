// Animations end to end with real tools: animate's GIF read back frame for
// frame by Pillow and ImageMagick; the files their optimising writers make of
// it (frames smaller than the canvas) imported with nothing changed; an edit
// made in Pillow imported as exactly the edited pixels; and what import and
// animate refuse, with nothing written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const fs::path framesScript = fs::path(MOK2_SOURCE_DIR) / "tests/toolkit/gif_frames.py";

// A walk whose frames are of several sizes (48 × 31, 40 × 27 and others).
const std::vector<std::string> walk = {"120", "121", "122", "123", "124", "125", "126", "127"};

class Animation : public GameFolderTest {
protected:
    // gif_frames.py's answer: "ok\n" when its checks hold.
    static ProgramResult frames(std::vector<std::string> arguments) {
        ProgramRun run;
        run.program = debianPython;
        arguments.insert(arguments.begin(), framesScript.string());
        run.arguments = arguments;
        return runProgram(run);
    }
    static void expectFramesOk(std::vector<std::string> arguments) {
        const ProgramResult result = frames(std::move(arguments));
        EXPECT_EQ(result.standardOutput, "ok\n") << result.standardError;
    }
    static std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    static std::vector<std::string> reversed(std::vector<std::string> sprites) {
        return {sprites.rbegin(), sprites.rend()};
    }
};

// Both readers see every frame as the sprite placed on the canvas, at the
// time asked for, looping; then the files their optimisers make of it come
// back through import unchanged.
TEST_F(Animation, ReadersSeeEveryFrameAndOptimisedCopiesImportUnchanged) {
    const struct {
        const char* name;
        std::vector<std::string> animate;  // beyond -C, -o and --palette 3
        std::vector<std::string> import;   // beyond -C, --palette 3
        std::vector<std::string> exported;
        std::vector<std::string> check;  // align, scale, delay, then the sprites in order
        bool pillowOptimises;
    } cases[] = {
        {"plain", {"--sprites", "120-127"}, {"--sprites", "120-127"}, {}, with({"topleft", "1", "100"}, walk), true},
        // Pillow 9.4's optimised save drops the transparency of the later
        // frames, which Pillow and ImageMagick then show otherwise too.
        {"backwards, centred, enlarged, transparent, slower",
         {"--sprites", "127-120", "--align", "centre", "--scale", "2", "--transparent", "0", "--delay", "250"},
         {"--sprites", "127-120", "--align", "centre", "--transparent", "0"},
         {"--transparent", "0"},
         with({"centre", "2", "250"}, reversed(walk)),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("png");
        fs::remove_all("optimised");
        fs::create_directories("optimised");
        ASSERT_EQ(
            toolkit(with({"export", "-C", "game", "-o", "png", "--sprites", "120-127", "--palette", "3"}, c.exported))
                .exitStatus,
            0);
        const ProgramResult made =
            toolkit(with({"animate", "-C", "game", "-o", "walk.gif", "--palette", "3"}, c.animate));
        ASSERT_EQ(made.exitStatus, 0) << made.standardError;
        expectFramesOk(with({"check", "walk.gif", "png", "3"}, c.check));
        expectFramesOk({"optimise", "walk.gif", "optimised"});
        std::vector<std::string> copies = {"optimised/magick.gif"};
        if (c.pillowOptimises) {
            copies.emplace_back("optimised/pillow.gif");
        }
        for (const std::string& copy : copies) {
            SCOPED_TRACE(copy);
            // The copy is what it should be in the readers' eyes, and in import's.
            expectFramesOk(with({"check", copy, "png", "3"}, c.check));
            const ProgramResult back =
                toolkit(with(with({"import", "-C", "game", "--dry-run", "--palette", "3"}, c.import), {copy}));
            EXPECT_EQ(back.standardOutput, "nothing would change\n") << back.standardError;
            EXPECT_EQ(back.exitStatus, 0);
        }
    }
}

// Two pixels painted in other palette entries, in frames 3 and 6, and the
// file saved by Pillow with its colour numbers: exactly those two pixels of
// sprites 122 and 125 change.
TEST_F(Animation, AnEditedAnimationChangesExactlyTheEditedPixels) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "before", "--sprites", "120-127", "--palette", "3"}).exitStatus,
              0);
    ASSERT_EQ(toolkit({"animate", "-C", "game", "-o", "walk.gif", "--palette", "3", "--sprites", "120-127"}).exitStatus,
              0);
    const ProgramResult edited = python(
        "from PIL import Image, ImageSequence, GifImagePlugin\n"
        "GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY\n"
        "frames = [f.copy() for f in ImageSequence.Iterator(Image.open('walk.gif'))]\n"
        "assert all(f.mode == 'P' for f in frames), [f.mode for f in frames]\n"
        "for k, x, y in ((2, 5, 4), (5, 10, 9)):\n"
        "    frames[k].putpixel((x, y), (frames[k].getpixel((x, y)) + 3) % 16)\n"
        "frames[0].save('edited.gif', save_all=True, append_images=frames[1:], loop=0, duration=100)\n"
        "print('ok')\n");
    ASSERT_EQ(edited.standardOutput, "ok\n") << edited.standardError;
    const ProgramResult taken =
        toolkit({"import", "-C", "game", "--palette", "3", "--sprites", "120-127", "edited.gif"});
    ASSERT_EQ(taken.exitStatus, 0) << taken.standardError;
    EXPECT_THAT(taken.standardOutput, HasSubstr("imported 2 sprites: 122,125\n"));
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "after", "--sprites", "120-127", "--palette", "3"}).exitStatus, 0);
    const ProgramResult compared = python(
        "from PIL import Image\n"
        "changed = []\n"
        "for s in range(120, 128):\n"
        "    was, now = Image.open('before/S%03dP3.png' % s), Image.open('after/S%03dP3.png' % s)\n"
        "    changed += [(s, x, y, (now.getpixel((x, y)) - was.getpixel((x, y))) % 16)\n"
        "                for y in range(was.height) for x in range(was.width)\n"
        "                if was.getpixel((x, y)) != now.getpixel((x, y))]\n"
        "print(changed)\n");
    EXPECT_EQ(compared.standardOutput, "[(122, 5, 4, 3), (125, 10, 9, 3)]\n") << compared.standardError;
}

TEST_F(Animation, WhatIsRefusedWritesNothing) {
    ASSERT_EQ(toolkit({"animate", "-C", "game", "-o", "walk.gif", "--palette", "3", "--sprites", "120-127"}).exitStatus,
              0);
    // A frame with a colour of no palette entry, saved by Pillow.
    const ProgramResult painted = python(
        "from PIL import Image, ImageSequence\n"
        "frames = [f.convert('RGB') for f in ImageSequence.Iterator(Image.open('walk.gif'))]\n"
        "frames[4].putpixel((1, 1), (1, 2, 3))\n"
        "frames[0].save('painted.gif', save_all=True, append_images=frames[1:])\n"
        "print('ok')\n");
    ASSERT_EQ(painted.standardOutput, "ok\n") << painted.standardError;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {"fewer sprites than frames",
         {"import", "-C", "game", "--palette", "3", "--sprites", "120-126", "walk.gif"},
         "walk.gif: 8 frames for 7 sprites (120-126); give --sprites one sprite a frame, in order\n"},
        {"one frame's colour not in the palette, the others' fine",
         {"import", "-C", "game", "--palette", "3", "--sprites", "127-120", "painted.gif"},
         "painted.gif frame 5"},
        {"frames not the sprites' size",
         {"import", "-C", "game", "--palette", "3", "--sprites", "40-47", "walk.gif"},
         "walk.gif frame 1: 48 × 34, sprite 40 is 16 × 16\n"},
        {"the wrong canvas placement",
         {"import", "-C", "game", "--palette", "3", "--sprites", "120-127", "--align", "centre", "walk.gif"},
         "walk.gif frame 2: pixel x 1, y 0 lies outside sprite 121 (48 × 19 at 0, 7) and differs from the canvas"},
        {"two files", {"import", "-C", "game", "--sprites", "1-2", "walk.gif", "painted.gif"}, "give one FILE"},
        {"an animation under another name",
         {"animate", "-C", "game", "--sprites", "120-127", "-o", "walk.png"},
         "-o walk.png: an animation is written as FILE.gif"},
        {"more pixels than a picture holds",
         {"animate", "-C", "game", "--sprites", "0-459", "--scale", "16", "-o", "all.gif"},
         "are more pixels than an animation may hold"},
        {"a time GIF cannot keep",
         {"animate", "-C", "game", "--sprites", "1", "--delay", "5", "-o", "fast.gif"},
         "--delay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderSnapshot game = snapshot(gameFolder);
        const FolderSnapshot here = snapshot(".");
        const ProgramResult result = toolkit(c.arguments);
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_THAT(result.standardError, HasSubstr(c.says));
        EXPECT_EQ(snapshot(gameFolder), game);
        EXPECT_EQ(snapshot("."), here);
    }
    // The colour no entry has, taken as --match nearest says, in its frame's sprite only.
    const ProgramResult nearest = toolkit({"import", "-C", "game", "--dry-run", "--palette", "3", "--sprites",
                                           "120-127", "--match", "nearest", "painted.gif"});
    EXPECT_EQ(nearest.exitStatus, 0) << nearest.standardError;
    EXPECT_THAT(nearest.standardOutput,
                ::testing::StartsWith("sprite 124 (painted.gif frame 5): 1 pixel would change;"));
    EXPECT_EQ(std::count(nearest.standardOutput.begin(), nearest.standardOutput.end(), '\n'), 1)
        << nearest.standardOutput;
}

// The output's name a link: onto a file elsewhere, the link is replaced by
// the animation and the file kept; onto a game file, refused.
TEST_F(Animation, ALinkAtTheOutputIsReplacedNotFollowed) {
    const FolderSnapshot game = snapshot(gameFolder);
    writeFileBytes("elsewhere.txt", {'k', 'e', 'p', 't'});
    fs::create_symlink("elsewhere.txt", "walk.gif");
    fs::create_symlink(fs::absolute(gameFolder / "Mok2.pal"), "pal.gif");
    const ProgramResult result = toolkit({"animate", "-C", "game", "-o", "walk.gif", "--sprites", "120-121"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_FALSE(fs::is_symlink("walk.gif"));
    EXPECT_EQ(readFileBytes("walk.gif")[0], 'G');
    EXPECT_EQ(readFileBytes("elsewhere.txt"), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    const ProgramResult onGameFile = toolkit({"animate", "-C", "game", "-o", "pal.gif", "--sprites", "120-121"});
    EXPECT_EQ(onGameFile.exitStatus, 1);
    EXPECT_THAT(onGameFile.standardError, HasSubstr("in the game folder"));
    EXPECT_TRUE(fs::is_symlink("pal.gif"));
    EXPECT_EQ(snapshot(gameFolder), game);
}

}  // namespace
