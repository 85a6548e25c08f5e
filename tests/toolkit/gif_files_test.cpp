// GIF files end to end, read and written by real tools: export's and
// sheet's GIF read by Pillow as the game's colour numbers, and GIF saved by
// Pillow (interlaced) and ImageMagick taken back by import.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Sends pictures through the toolkit's commands and outside programs in both directions and
// compares colour numbers pixel by pixel. The tests run export or sheet first, let a Pillow script
// or ImageMagick's convert read or rewrite the result, and then hand files back to import. Files
// pass between the steps by relative name, so the order within a test matters. Imports that should
// alter nothing use --dry-run or a snapshot of the game folder; the one real import is checked by
// exporting again.
const std::string imageMagick = "/usr/bin/convert";

class GifFiles : public GameFolderTest {
protected:
    static ProgramResult convert(const std::vector<std::string>& arguments) {
        ProgramRun run;
        run.program = imageMagick;
        run.arguments = arguments;
        return runProgram(run);
    }
    // Pillow's answer to a script that prints "ok" when its checks hold.
    static void expectPillowSays(const std::string& script) {
        // A failed assert in the script ends Python before its print, so standard output lacks the
        // "ok" and the traceback on standard error becomes the failure text. A script that forgets
        // the final print fails too.
        const ProgramResult result = python("from PIL import Image\n" + script);
        EXPECT_EQ(result.standardOutput, "ok\n") << result.standardError;
    }
};

TEST_F(GifFiles, ExportWritesTheColourNumbersAndPaletteThatPillowReads) {
    // Twelve sprites are named (0 to 9, 42 and 459) and no palette, so each comes out in all ten
    // palettes: the 120 files the script counts.
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "png", "--sprites", "0-9,42,459"}).exitStatus, 0);
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "gif", "--sprites", "0-9,42,459", "--format", "gif"}).exitStatus,
              0);
    // Sprite 42 is 32 by 14 pixels, so scale 3 must give 96 by 42, and pixel (x, y) must equal the
    // unscaled one at (x // 3, y // 3).
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "clear", "--sprites", "42", "--palette", "3", "--format", "gif",
                       "--transparent", "5", "--scale", "3"})
                  .exitStatus,
              0);
    // The PNG export is the reference: the same numbers, the same 16 colours.
    expectPillowSays(
        "import os\n"
        "names = sorted(os.listdir('png'))\n"
        "assert len(names) == 120, len(names)\n"
        "for name in names:\n"
        "    png, gif = Image.open('png/' + name), Image.open('gif/' + name[:-4] + '.gif')\n"
        "    assert gif.format == 'GIF' and gif.mode == 'P' and gif.size == png.size, name\n"
        "    assert list(gif.getdata()) == list(png.getdata()), name\n"
        "    assert gif.getpalette()[:48] == png.getpalette()[:48], name\n"
        "    assert 'transparency' not in gif.info, name\n"
        "clear, plain = Image.open('clear/S042P3.gif'), Image.open('gif/S042P3.gif')\n"
        "assert clear.info['transparency'] == 5 and clear.size == (96, 42), (clear.info, clear.size)\n"
        "assert all(clear.getpixel((x, y)) == plain.getpixel((x // 3, y // 3)) for x in range(96) for y in range(42))\n"
        "print('ok')\n");
}

TEST_F(GifFiles, GifsSavedByPillowAndImageMagickComeBackAndAnEditIsTaken) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--sprites", "42", "--palette", "3"}).exitStatus, 0);
    // Pillow drops interlacing when a side is under 16 pixels. Sprite 42 has 14 rows, so the
    // doubled picture with 28 is the one to save interlaced.
    ASSERT_EQ(
        toolkit({"export", "-C", "game", "-o", "big", "--sprites", "42", "--palette", "3", "--scale", "2"}).exitStatus,
        0);
    fs::create_directories("magick");
    fs::create_directories("pillow");
    const ProgramResult converted = convert({"out/S042P3.png", "magick/S042P3.gif"});
    // The script after this walks the GIF by hand. It skips 13 bytes of header and screen
    // descriptor, then the colour table (3 << 4 = 48 bytes when the size field is 3), then the
    // 0x21 extensions with their length-prefixed blocks, up to the image descriptor 0x2C, whose
    // flags are 9 bytes further on.
    ASSERT_EQ(converted.exitStatus, 0) << converted.standardError;
    // Interlaced, as Pillow writes a GIF of 16 rows or more; the descriptor's flag says so.
    expectPillowSays(
        "Image.open('big/S042P3.png').save('pillow/S042P3.gif', interlace=True)\n"
        "data = open('pillow/S042P3.gif', 'rb').read()\n"
        "at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)\n"
        "while data[at] == 0x21:\n"
        "    at += 2\n"
        "    while data[at]:\n"
        "        at += data[at] + 1\n"
        "    at += 1\n"
        "assert data[at] == 0x2C and data[at + 9] & 0x40, 'not interlaced'\n"
        "print('ok')\n");
    for (const char* file : {"magick/S042P3.gif", "pillow/S042P3.gif"}) {
        SCOPED_TRACE(file);
        // The dry run keeps the game folder as exported, so the second file and the edit below
        // start from the same sprite.
        const ProgramResult result = toolkit({"import", "-C", "game", "--dry-run", file});
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_EQ(result.standardOutput, "nothing would change\n") << result.standardError;
    }

    // One pixel painted in another entry's colour, saved by Pillow.
    const ProgramResult edited = editOnePixel("out/S042P3.png", {.x = 3, .y = 2, .savedAs = "pillow/S042P3.gif"});
    ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    const ProgramResult taken = toolkit({"import", "-C", "game", "pillow/S042P3.gif"});
    ASSERT_EQ(taken.exitStatus, 0) << taken.standardError;
    EXPECT_THAT(taken.standardOutput, HasSubstr("imported 1 sprite: 42"));
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "back", "--sprites", "42", "--palette", "3"}).exitStatus, 0);
    expectPillowSays(
        "was, now = Image.open('out/S042P3.png'), Image.open('back/S042P3.png')\n"
        "changed = [(x, y) for x in range(32) for y in range(14) if was.getpixel((x, y)) != now.getpixel((x, y))]\n"
        "assert changed == [(3, 2)] and now.getpixel((3, 2)) == (was.getpixel((3, 2)) + 1) % 16, changed\n"
        "print('ok')\n");
}

TEST_F(GifFiles, AnAnimationAndAGifUnderAnotherNameAreRefused) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--sprites", "42,43", "--palette", "3", "--format", "gif"})
                  .exitStatus,
              0);
    // Naming the same picture twice makes convert write both as frames of one GIF.
    const ProgramResult animated = convert({"out/S042P3.gif", "out/S042P3.gif", "S042P3.gif"});
    ASSERT_EQ(animated.exitStatus, 0) << animated.standardError;
    fs::copy_file("out/S043P3.gif", "S043P3.png");
    const FolderSnapshot before = snapshot(gameFolder);
    // Both bad files go into one run, to show that import reports the second problem as well
    // instead of stopping at the first.
    const ProgramResult result = toolkit({"import", "-C", "game", "S042P3.gif", "S043P3.png"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_THAT(result.standardError, HasSubstr("S042P3.gif: a GIF of several frames (an animation)"));
    EXPECT_THAT(result.standardError, HasSubstr("S043P3.png: a GIF file, not a PNG one; name it S043P3.gif\n"));
    EXPECT_THAT(result.standardError, HasSubstr("(2 problems)"));
    EXPECT_EQ(snapshot(gameFolder), before);
}

TEST_F(GifFiles, ASheetWrittenAsGifReadsBack) {
    ASSERT_EQ(toolkit({"sheet", "-C", "game", "-o", "sheet.gif", "--palette", "4", "--transparent", "0"}).exitStatus,
              0);
    expectPillowSays(
        "import json\n"
        "meta = json.load(open('sheet.json'))['meta']\n"
        "im = Image.open('sheet.gif')\n"
        "assert meta['image'] == 'sheet.gif' and im.size == (meta['size']['w'], meta['size']['h']), meta\n"
        "assert im.info['transparency'] == 0\n"
        "print('ok')\n");
    const ProgramResult back = toolkit({"import", "-C", "game", "--dry-run", "--sheet", "sheet.json"});
    EXPECT_EQ(back.exitStatus, 0) << back.standardError;
    EXPECT_EQ(back.standardOutput, "nothing would change\n");
}

}  // namespace
