// Colours as real tools leave them, taken back by import and watch: Pillow's
// LANCZOS resize, ImageMagick's -colors 16 and +dither -remap, GIMP's
// colormap grown past 16 entries, a colour picked from the game's screen, a
// file exported before a palette change.
// Where colours are matched, an independent CIELAB in Python checks each
// pixel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/running_program.h"
#include "toolkit/game_folder_fixture.h"

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

namespace {

// Absolute paths fix which programs make the edits. GIMP's carries its series because the batch
// script further down calls procedures of 2.10, file-png-save2 among them.
const std::string imageMagick = "/usr/bin/convert";
const std::string gimp = "/usr/bin/gimp-console-2.10";
// Called in two ways: "strays" with a picture and the palette's swatch prints a count of colours,
// "check" with the edited picture and a fresh export prints "ok".
const std::string checker = std::string(MOK2_SOURCE_DIR) + "/tests/tools/nearest_entries.py";

// A .gpl's text with entry `entry` given the colour, written "R G B" in widths of 3.
std::string withEntry(const std::string& gpl, int entry, const std::string& colour) {
    // The tab before and the newline after make the match exact, so entry 1 is not found inside
    // "Index 10" to "Index 15".
    const std::string name = "\tIndex " + std::to_string(entry) + "\n";
    const std::size_t at = gpl.find(name);
    EXPECT_NE(at, std::string::npos) << gpl;
    std::string changed = gpl;
    // The colour stands right before the tab. " 40 200 120" is 11 characters, three widths of 3
    // and two spaces, so the new text covers the old exactly and no other entry shifts.
    changed.replace(at - colour.size(), colour.size(), colour);
    return changed;
}

// Reads the whole file at once. A file that cannot be opened gives an empty string, which
// withEntry then reports as an entry not found.
std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every test starts from sprite 42 exported in palette 3 under out/, the palette's swatch under
// pal/ and an empty edit/ for the changed pictures. The helpers use these names relative to the
// current folder, so they work only after SetUp. Files in out/ serve as the untouched reference,
// which is why edits are saved elsewhere.
class ImportColours : public GameFolderTest {
protected:
    void SetUp() override {
        // The base comes first because the two exports below read the game folder it prepares.
        GameFolderTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
        // export.
        ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--palette", "3", "--sprites", "42"}).exitStatus, 0);
        ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pal", "--palette", "3", "--format", "png"}).exitStatus, 0);
        fs::create_directories("edit");
    }

    // Sets only the program and its arguments. A run that needs its own environment or deadline,
    // as GIMP's does, fills a ProgramRun itself.
    static ProgramResult run(const std::string& program, const std::vector<std::string>& arguments) {
        ProgramRun one;
        one.program = program;
        one.arguments = arguments;
        return runProgram(one);
    }

    // out/S042P3.png up three times and down again by Pillow's LANCZOS, as RGB: soft edges, hundreds of colours.
    static void lanczos(const std::string& to) {
        // The conversion to RGB comes first because Pillow resamples a palette picture by nearest
        // pixel only, which would blend no colours. Going up and down by the same factor of 3
        // restores the sprite's exact size, so only the colours differ from the export.
        const ProgramResult made = python(
            "from PIL import Image\n"
            "im = Image.open('out/S042P3.png').convert('RGB')\n"
            "w, h = im.size\n"
            "im.resize((w * 3, h * 3), Image.LANCZOS).resize((w, h), Image.LANCZOS)"
            ".save('" +
            to + "')\n");
        // A fatal failure here leaves this helper only, not the test that called it.
        ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    }

    // Sprite 42 as the game folder now has it, exported afresh.
    static std::string exportedNow() {
        // An older export is cleared first, so a failed run cannot pass off a picture from an
        // earlier call as the present state.
        fs::remove_all("back");
        // EXPECT rather than ASSERT, since gtest's fatal checks need a function that returns void.
        EXPECT_EQ(toolkit({"export", "-C", "game", "-o", "back", "--palette", "3", "--sprites", "42"}).exitStatus, 0);
        return "back/S042P3.png";
    }

    // The colour number sprite 42 has most of, and its colour in palette 3 as #RRGGBB.
    static std::pair<int, std::string> mostUsedEntry() {
        // max keeps the first of equals, so a tie goes to the lowest number. Choosing the most
        // used entry guarantees that a change to its colour touches pixels of the sprite.
        const ProgramResult most = python(
            "from PIL import Image\n"
            "im = Image.open('out/S042P3.png')\n"
            "n = max(range(16), key=list(im.getdata()).count)\n"
            "print(n, '#%02X%02X%02X' % tuple(im.getpalette()[n * 3:n * 3 + 3]))\n");
        EXPECT_EQ(most.exitStatus, 0) << most.standardError;
        const std::size_t space = most.standardOutput.find(' ');
        // stoi stops at the space and the substring leaves off the newline: "5 #28C878\n" gives 5
        // and "#28C878".
        return {std::stoi(most.standardOutput), most.standardOutput.substr(space + 1, 7)};
    }

    static void expectNearestByAnIndependentLab(const std::string& edited) {
        // The export is made at this moment, so this must be called after the import has written
        // the sprite, not after a dry run.
        const ProgramResult checked = run(debianPython, {checker, "check", edited, exportedNow()});
        EXPECT_EQ(checked.exitStatus, 0) << checked.standardError;
        EXPECT_EQ(checked.standardOutput, "ok\n");
    }
};

TEST_F(ImportColours, AResizedEditIsRefusedColourByColourThenTakenByNearest) {
    lanczos("edit/S042P3.png");
    // Compared after the refusal and again after the dry run: neither may alter the game folder.
    const FolderSnapshot before = snapshot(gameFolder);
    // The count comes from the Python checker and is then looked for in the toolkit's own
    // messages, so the two have to agree on which colours are strays.
    const ProgramResult strays = run(debianPython, {checker, "strays", "edit/S042P3.png", "pal/palette3.png"});
    ASSERT_EQ(strays.exitStatus, 0) << strays.standardError;
    const int strayColours = std::stoi(strays.standardOutput);
    // The messages below are expected in the plural and with a remainder after the first eight,
    // which needs plenty of strays.
    ASSERT_GT(strayColours, 100) << "the resize left too few colours to show the count";

    // Every colour counts, though only the first few have their own line, and the way out comes last.
    const ProgramResult refused = toolkit({"import", "-C", "game", "edit/S042P3.png"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_THAT(refused.standardError,
                HasSubstr("import refused (" + std::to_string(strayColours) + " problems); nothing was written\n"));
    // Eight colours get lines of their own, so with 300 strays this line must say 292 more.
    EXPECT_THAT(refused.standardError, HasSubstr("edit/S042P3.png: and " + std::to_string(strayColours - 8) +
                                                 " more colours that do not fit\n"));
    EXPECT_THAT(refused.standardError,
                EndsWith("\n--match nearest or --match dither would take the colours of edit/S042P3.png\n"));
    EXPECT_EQ(snapshot(gameFolder), before);

    const ProgramResult dryRun =
        toolkit({"import", "-C", "game", "--match", "nearest", "--dry-run", "edit/S042P3.png"});
    EXPECT_EQ(dryRun.exitStatus, 0) << dryRun.standardError;
    // MatchesRegex has to match the entire output, so this one line is all the dry run may print.
    // The number moved is that of distinct stray colours, not of pixels.
    EXPECT_THAT(
        dryRun.standardOutput,
        MatchesRegex("sprite 42 \\(edit/S042P3.png\\): [0-9]+ pixels would change; " + std::to_string(strayColours) +
                     " colours moved, the farthest #[0-9A-F]{6} → entry [0-9]+ #[0-9A-F]{6}, ΔE [0-9]+\\.[0-9]\n"));
    EXPECT_EQ(snapshot(gameFolder), before);

    // The same command without --dry-run. The check that follows reads the sprite back from the
    // game folder, so it would mean nothing had this failed.
    const ProgramResult taken = toolkit({"import", "-C", "game", "--match", "nearest", "edit/S042P3.png"});
    ASSERT_EQ(taken.exitStatus, 0) << taken.standardError;
    EXPECT_THAT(taken.standardOutput, HasSubstr("imported 1 sprite: 42"));
    expectNearestByAnIndependentLab("edit/S042P3.png");

    // A tight limit names the far colours in one warning, and the import still goes ahead.
    lanczos("edit/S042P3.png");
    // A dry run again, since only the warning and the exit status matter here. The limit is given
    // as 1 and comes back in the message as 1.0.
    const ProgramResult warned =
        toolkit({"import", "-C", "game", "--match", "dither", "--max-difference", "1", "--dry-run", "edit/S042P3.png"});
    EXPECT_EQ(warned.exitStatus, 0) << warned.standardError;
    EXPECT_THAT(warned.standardError, MatchesRegex("edit/S042P3.png: warning: [0-9]+ colours are farther than ΔE 1.0 "
                                                   "from every entry of palette 3: #.*, and [0-9]+ more\n"));
}

TEST_F(ImportColours, ImageMagicksReducedAndRemappedFilesComeBack) {
    // Kept outside edit/ as the common source: each case converts it afresh and overwrites
    // edit/S042P3.png, so no case works on another's reduced colours.
    lanczos("soft.png");
    const struct {
        const char* name;
        std::vector<std::string> convert;
        const char* match;
    } cases[] = {
        // 16 colours of its own choosing, none of them the palette's.
        {"-colors 16", {"soft.png", "-colors", "16", "edit/S042P3.png"}, "nearest"},
        {"-colors 16, dithered", {"soft.png", "-colors", "16", "edit/S042P3.png"}, "dither"},
        // Mapped onto the palette's own swatch: every colour is an entry.
        {"+dither -remap", {"soft.png", "+dither", "-remap", "pal/palette3.png", "edit/S042P3.png"}, "exact"},
    };
    // The cases share one game folder, so each import starts from the sprite that the case before
    // it left. The checks therefore look at the resulting pixels and not at how many changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult converted = run(imageMagick, c.convert);
        ASSERT_EQ(converted.exitStatus, 0) << converted.standardError;
        const ProgramResult taken = toolkit({"import", "-C", "game", "--match", c.match, "edit/S042P3.png"});
        ASSERT_EQ(taken.exitStatus, 0) << taken.standardError;
        // Only here must each pixel be the entry nearest to its own colour. Dithering may choose
        // another entry to spread the error, so the dithered case asks no more than that the
        // import succeeds.
        if (std::string(c.match) == "nearest") {
            expectNearestByAnIndependentLab("edit/S042P3.png");
        }
        // An exact colour has its entry at distance zero, so the nearest-entry checker serves here
        // too, and no colour may be reported as moved.
        if (std::string(c.match) == "exact") {
            EXPECT_THAT(taken.standardOutput, Not(HasSubstr("moved")));
            const ProgramResult checked = run(debianPython, {checker, "check", "edit/S042P3.png", exportedNow()});
            EXPECT_EQ(checked.standardOutput, "ok\n") << checked.standardError;
        }
    }
}

TEST_F(ImportColours, TheSameFileDithersToTheSameSpriteAndTheWriteIsTheDryRun) {
    lanczos("edit/S042P3.png");
    // Kept in a variable so that both dry runs get the very same arguments, and a difference in
    // output can come only from the dithering itself.
    const std::vector<std::string> dryRun{"import", "-C", "game", "--match", "dither", "--dry-run", "edit/S042P3.png"};
    const ProgramResult first = toolkit(dryRun);
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    EXPECT_EQ(toolkit(dryRun).standardOutput, first.standardOutput);
    const ProgramResult taken = toolkit({"import", "-C", "game", "--match", "dither", "edit/S042P3.png"});
    ASSERT_EQ(taken.exitStatus, 0) << taken.standardError;
    // Takes the text up to the pixel count, such as "sprite 42 (edit/S042P3.png): 120 pixels", and
    // expects the real import to go on from there with " changed;". A count that differs between
    // dry run and write fails here.
    const std::string wouldChange = first.standardOutput.substr(0, first.standardOutput.find(" would change"));
    EXPECT_THAT(taken.standardOutput, HasSubstr(wouldChange + " changed;"));
    // The bytes are held in memory because the next exportedNow() deletes the folder this picture
    // lies in.
    const std::vector<std::uint8_t> once = readFileBytes(exportedNow());
    // Dithered again onto the sprite it gave: every pixel stays, ties and all.
    EXPECT_EQ(toolkit({"import", "-C", "game", "--match", "dither", "--dry-run", "edit/S042P3.png"}).standardOutput,
              "nothing would change\n");
    // The dry run in between wrote nothing, so the fresh export must match byte for byte.
    EXPECT_EQ(readFileBytes(exportedNow()), once);
}

TEST_F(ImportColours, AScreenColourAndARepeatedColourAreTheirEntries) {
    // Entry 15 of palette 3 is #FFFFD0; the window shows it as #FFFFD3.
    const ProgramResult edited = python(
        "from PIL import Image\n"
        "im = Image.open('out/S042P3.png').convert('RGB')\n"
        "im.putpixel((0, 0), (0xFF, 0xFF, 0xD3))\n"
        "im.save('edit/S042P3.png')\n"
        "Image.open('out/S042P3.png').save('edit/plain.png')\n");
    ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    // No --match is given: a colour this close to its screen value is accepted by the default
    // import, unlike the strays of a resize.
    const ProgramResult taken = toolkit({"import", "-C", "game", "edit/S042P3.png"});
    ASSERT_EQ(taken.exitStatus, 0) << taken.standardError;
    EXPECT_THAT(taken.standardOutput, HasSubstr("1 colour moved, the farthest #FFFFD3 → entry 15 #FFFFD0, ΔE 1.5"));
    const ProgramResult pixel =
        python("from PIL import Image\nprint(Image.open('" + exportedNow() + "').getpixel((0, 0)))\n");
    // The export is a palette picture, so getpixel gives the colour number and not an RGB triple.
    EXPECT_EQ(pixel.standardOutput, "15\n");

    // Palette 7 repeats colours: as RGB, an unedited sprite keeps every number.
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--palette", "7"}).exitStatus, 0);
    // The RGB copies carry no colour numbers. Where two entries share a colour, the import has to
    // settle on the one the sprite already has, or the final dry run would report changes. The
    // pattern P7 leaves out the palette 3 export still lying in out/.
    std::ostringstream script;
    script << "from PIL import Image\n"
           << "import glob\n"
           << "for name in glob.glob('out/S*P7.png'):\n"
           << "    Image.open(name).convert('RGB').save(name.replace('out/', 'edit/'))\n";
    ASSERT_EQ(python(script.str()).exitStatus, 0);
    std::vector<std::string> all{"import", "-C", "game", "--dry-run"};
    for (const fs::directory_entry& entry : fs::directory_iterator("edit")) {
        // edit/ also holds the picture edited above and plain.png, which must not join this run.
        if (entry.path().filename().string().find("P7") != std::string::npos) {
            all.push_back(entry.path().string());
        }
    }
    // Four words of command and 460 pictures. Without this check an export that left out some
    // sprites would still end in "nothing would change".
    ASSERT_EQ(all.size(), 4u + 460u);
    const ProgramResult repeated = toolkit(all);
    EXPECT_EQ(repeated.exitStatus, 0) << repeated.standardError;
    EXPECT_EQ(repeated.standardOutput, "nothing would change\n");
}

// GIMP in batch mode, as a modder adds a colour to the colormap: entry 16 a
// copy of entry 5, once only added and once painted at (0, 0).
TEST_F(ImportColours, ColourNumbersGimpAddsPastSixteenStandForTheirColours) {
    // A colormap is a flat list of R, G, B, so 17 entries take 51 values. The first loop copies
    // the 48 old ones; the second fills 48 to 50 from 15 to 17, which is entry 5 at 5 x 3 = 15.
    // Each call of grown loads the export anew, so the painted pixel cannot reach the file that
    // was only grown.
    const std::string script = R"((define (grown painted to)
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE "out/S042P3.png" "out/S042P3.png")))
         (drawable (car (gimp-image-get-active-drawable image)))
         (old (cadr (gimp-image-get-colormap image)))
         (new (make-vector 51 0)))
    (let copy ((i 0)) (when (< i 48) (vector-set! new i (vector-ref old i)) (copy (+ i 1))))
    (let copy ((i 0)) (when (< i 3) (vector-set! new (+ 48 i) (vector-ref old (+ 15 i))) (copy (+ i 1))))
    (gimp-image-set-colormap image 51 new)
    (when painted (gimp-drawable-set-pixel drawable 0 0 1 (vector 16)))
    (file-png-save2 RUN-NONINTERACTIVE image drawable to to 0 9 0 0 0 0 0 0 0)))
(grown #f "edit/S042P3.png")
(grown #t "painted.png"))";
    ProgramRun batch;
    batch.program = gimp;
    // -i runs without a window, and -d and -f skip brushes and fonts. The second -b quits GIMP,
    // which would otherwise stay running after the script.
    batch.arguments = {"-i", "-d", "-f", "-b", script, "-b", "(gimp-quit 0)"};
    fs::create_directories("gimp-home");
    // A home of its own keeps the run apart from the user's GIMP settings.
    batch.setEnvironment = {{"HOME", fs::absolute("gimp-home").string()}};
    batch.deadlineSeconds = 120;
    const ProgramResult ran = runProgram(batch);
    ASSERT_EQ(ran.exitStatus, 0) << ran.standardError;
    // Looks at what GIMP really wrote before the import is tried: still a palette picture, with 17
    // entries, and colour number 16 only in the painted one.
    const ProgramResult entries = python(
        "from PIL import Image\n"
        "for name in ('edit/S042P3.png', 'painted.png'):\n"
        "    im = Image.open(name)\n"
        "    print(im.mode, len(im.getpalette()) // 3, im.getpixel((0, 0)))\n");
    ASSERT_EQ(entries.exitStatus, 0) << entries.standardError;
    const ProgramResult before =
        python("from PIL import Image\nprint(Image.open('out/S042P3.png').getpixel((0, 0)))\n");
    // Entry 16 is a copy of entry 5. Had the pixel been 5 already, painting it would rightly
    // import as no change.
    ASSERT_NE(before.standardOutput, "5\n") << "the painted pixel must change to show the edit";
    // The newline that print added is cut off to fit the number into the line: "3\n" becomes "P 17
    // 3\n".
    EXPECT_EQ(entries.standardOutput,
              "P 17 " + before.standardOutput.substr(0, before.standardOutput.size() - 1) + "\nP 17 16\n");

    // Only grown, the colormap changes nothing; painted, exactly that pixel.
    const FolderSnapshot unchanged = snapshot(gameFolder);
    // Pictures with more than 16 entries are accepted as long as the pixels use colours the
    // palette has.
    const ProgramResult kept = toolkit({"import", "-C", "game", "edit/S042P3.png"});
    EXPECT_EQ(kept.exitStatus, 0) << kept.standardError;
    EXPECT_EQ(kept.standardOutput,
              "nothing changed: every sprite given already has these pixels; nothing was written\n");
    EXPECT_EQ(snapshot(gameFolder), unchanged);
    // The painted picture takes over the exported name, which carries sprite 42 and palette 3.
    fs::copy_file("painted.png", "edit/S042P3.png", fs::copy_options::overwrite_existing);
    const ProgramResult taken = toolkit({"import", "-C", "game", "edit/S042P3.png"});
    ASSERT_EQ(taken.exitStatus, 0) << taken.standardError;
    EXPECT_THAT(taken.standardOutput, HasSubstr("imported 1 sprite: 42\n"));
    // Lists each differing pixel as its position and new number. Position 0 is (0, 0), and it must
    // read 5, the entry with that colour, and not the 16 GIMP painted.
    const ProgramResult compared = python(
        "from PIL import Image\n"
        "a = list(Image.open('out/S042P3.png').getdata())\n"
        "b = list(Image.open('" +
        exportedNow() +
        "').getdata())\n"
        "print([(i, b[i]) for i in range(len(a)) if a[i] != b[i]])\n");
    EXPECT_EQ(compared.standardOutput, "[(0, 5)]\n") << compared.standardError;
}

TEST_F(ImportColours, AFileExportedBeforeAPaletteChangeIsTakenByIndex) {
    ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pal", "--palette", "3", "--format", "gpl"}).exitStatus, 0);
    // The commonest entry is the one changed, so the old export is certain to contain pixels in
    // the colour that is about to vanish.
    const auto [entry, colour] = mostUsedEntry();
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // import-palette reads it.
    std::ofstream("edit/palette3.gpl") << withEntry(fileText("pal/palette3.gpl"), entry, " 40 200 120");
    ASSERT_EQ(toolkit({"import-palette", "-C", "game", "--palette", "3", "edit/palette3.gpl"}).exitStatus, 0);

    // The old export still carries the former colour in its own colormap, which the game's palette
    // no longer has.
    const ProgramResult refused = toolkit({"import", "-C", "game", "out/S042P3.png"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_THAT(refused.standardError, HasSubstr("out/S042P3.png: x "));
    EXPECT_THAT(refused.standardError, HasSubstr("colour " + colour + " is not in palette 3"));
    EXPECT_THAT(refused.standardError, EndsWith("; --by-index its colour numbers as they are, were it exported "
                                                "before its palette changed\n"));
    // By index only the colour numbers count. The sprite's pixels were never altered, so the same
    // file now brings no change at all.
    const ProgramResult taken = toolkit({"import", "-C", "game", "--by-index", "out/S042P3.png"});
    EXPECT_EQ(taken.exitStatus, 0) << taken.standardError;
    EXPECT_THAT(taken.standardOutput, HasSubstr("nothing changed"));
}

TEST_F(ImportColours, OptionsThatMakeNoSenseAreUsageErrors) {
    // In order: an unknown way of matching, a limit of zero, and --by-index together with --match,
    // once for import and once for watch.
    const std::vector<std::string> cases[] = {
        {"import", "-C", "game", "--match", "closest", "out/S042P3.png"},
        {"import", "-C", "game", "--max-difference", "0", "out/S042P3.png"},
        {"import", "-C", "game", "--by-index", "--match", "nearest", "out/S042P3.png"},
        {"watch", "-C", "game", "--by-index", "--match", "dither", "edit"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProgramResult result = toolkit(arguments);
        // Status 2 marks a wrong command line, as against 1 for pictures that were refused.
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_THAT(result.standardError, HasSubstr("mok2dump --help"));
    }
}

// The search resumes one character past the last hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// watch's output once it holds `part` `times` times, or what it holds after 20 s.
std::string awaitOutput(const fs::path& file, const std::string& part, int times = 1) {
    std::string text;
    // 400 rounds of 50 ms make the 20 s.
    for (int waited = 0; waited < 400; ++waited) {
        // Opened again in each round and read from the start, so text the other program has added
        // since is seen.
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
        if (occurrences(text, part) >= std::size_t(times)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Running out of time is no failure here. The caller gets the text so far, and its own check
    // fails with that text shown.
    return text;
}

TEST_F(ImportColours, WatchTakesTheOptionsAndSaysOnceWhatAPaletteChangeLeavesBehind) {
    ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pal", "--palette", "3", "--format", "gpl"}).exitStatus, 0);
    ProgramRun watch;
    watch.program = builtProgram("mok2dump");
    watch.arguments = {"watch", "-C", "game", "--palette", "3", "--match", "nearest", "edit"};
    // Started on a terminal because the test later ends it with a typed key.
    RunningProgram watching = startOnTerminal(watch, "watch");
    // The saves must wait until the program reports that it is watching, or the first one could
    // come too early to be noticed.
    ASSERT_THAT(awaitOutput(watching.errorFile, "watching "), HasSubstr("watching "));

    // Two saves of the palette, an entry changed and then changed again: one note.
    const int entry = mostUsedEntry().first;
    // Both saves start from this same original text, so the entry goes from its old colour to 40
    // 200 120 and then to 41 200 120.
    const std::string gpl = fileText("pal/palette3.gpl");
    int saves = 0;
    for (const std::string colour : {" 40 200 120", " 41 200 120"}) {
        std::ofstream("edit/.palette3.tmp") << withEntry(gpl, entry, colour);
        // Written under another name and then renamed, so the watched name appears with its full
        // contents at once.
        fs::rename("edit/.palette3.tmp", "edit/palette3.gpl");
        ++saves;
        const std::string line = "palette 3 (palette3.gpl): 1 colour";
        // Waiting for each save's line before making the next keeps the two from being taken as
        // one. The exact count also catches a save reported twice.
        EXPECT_EQ(occurrences(awaitOutput(watching.outputFile, line, saves), line), std::size_t(saves));
    }
    // An edit saved in the old colours, soft-edged: taken by nearest, in a line of its own.
    lanczos("edit/.S042P3.tmp.png");
    fs::rename("edit/.S042P3.tmp.png", "edit/S042P3.png");
    const std::string output = awaitOutput(watching.outputFile, "colours moved");
    // Ctrl-C as the terminal sends it. The program is expected to end in good order with status 0.
    typeAt(watching, "\x03");
    const ProgramResult ended = finishProgram(watching, 20);
    EXPECT_EQ(ended.exitStatus, 0) << ended.standardError;
    // Two palette saves have been reported by now, yet the advice about older pictures may appear
    // a single time.
    EXPECT_EQ(occurrences(output,
                          "pictures exported in palette 3 before now hold its old colours: watch with "
                          "--by-index to take their colour numbers as they are, or export them again"),
              1u)
        << output;
    // The pattern has to cover the whole output: (.|\n)* takes the lines before and after, while
    // [^\n]* stays within the sprite's own line.
    EXPECT_THAT(output, MatchesRegex("(.|\n)*  sprite 42 \\(S042P3.png\\): [0-9]+ pixels; [0-9]+ colours moved, the "
                                     "farthest [^\n]*\n(.|\n)*"));
}

}  // namespace
