// Mods end to end: a folder edited by import, packed, and applied to a fresh
// copy gives the same game files byte for byte, holding only what changed;
// a copy that does not fit is refused with nothing written; a mod comes off
// again, stacks with another on other sprites, conflicts on the same one,
// and is a history step that undo takes back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/signal_process.h"
#include "toolkit/folder_safety_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// The game's own files: not the kept originals nor the history.
FolderSnapshot gameFilesOf(const fs::path& folder) {
    // The iterator does not descend into subfolders, so only files directly in the folder are
    // compared.
    FolderSnapshot files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // A folder that had a mod applied and taken off still carries originals and history that
        // pristine/ lacks, so both kinds must be skipped before the two can compare equal.
        if (entry.is_regular_file() && !name.ends_with(".orig") && name.front() != '.') {
            files[name] = readFileBytes(entry.path());
        }
    }
    return files;
}

// Tests edit game/, pack the difference and apply it to copies of pristine/. Nothing may write to
// pristine/, because it is both the source of those copies and the state that a reverse or an undo
// must give back.
class Mods : public GameFolderSafety {
protected:
    // pristine/ a copy of the demo folder, and pal/other5.gpl palette 5 with
    // its first colour's red changed.
    void SetUp() override {
        // The base fixture must run first: the copy below takes game/ before any test has edited
        // it.
        GameFolderSafety::SetUp();
        fs::copy("game", "pristine", fs::copy_options::recursive);
        ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pal", "--palette", "5", "--format", "gpl"}).exitStatus, 0);
        std::string text = textOf("pal/palette5.gpl");
        // The colour rows follow a line ending in '#'. If "#\n" is at offset 30, the inner find
        // gives 30, the outer one finds the newline at 31, and the first row starts at 32.
        const std::size_t colours = text.find("\n", text.find("#\n")) + 1;
        // Three characters replace three, so the row keeps its layout. A red of 200 becomes 100
        // and anything else becomes 200, so the colour differs from the game's whatever it was.
        text.replace(colours, 3, text.compare(colours, 3, "200") == 0 ? "100" : "200");
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before a tool reads it.
        std::ofstream("pal/other5.gpl") << text;
    }

    // A copy of pristine/ named `name`.
    static void freshCopy(const std::string& name) { fs::copy("pristine", name, fs::copy_options::recursive); }

    // ASSERT_EQ needs a function that returns void, and on failure it returns from this helper
    // only: the calling test is marked failed but goes on with its next line.
    static void run(const std::vector<std::string>& arguments) {
        const ProgramResult result = toolkit(arguments);
        ASSERT_EQ(result.exitStatus, 0) << testing::PrintToString(arguments) << ": " << result.standardError;
    }

    // The members of a mod file as Python's own zip reader lists them.
    static std::string membersOf(const std::string& mod) {
        // print ends its output with a newline, which is why the expected lists in the tests end
        // in "\n".
        const ProgramResult listed =
            python("import zipfile\nprint(' '.join(zipfile.ZipFile('" + mod + "').namelist()))\n");
        EXPECT_EQ(listed.exitStatus, 0) << listed.standardError;
        return listed.standardOutput;
    }

    // Sprite 42 made other than both the demo's and the edit's.
    static void otherwiseEdited42(const fs::path& folder) {
        // The picture is exported from the given folder itself, so the import changes one pixel of
        // what that folder holds now. Sprite 42 then matches neither a mod's base nor its version,
        // and that is what sets off the refusals in the tests.
        ASSERT_EQ(
            toolkit({"export", "-C", folder.string(), "-o", "other", "--palette", "3", "--sprites", "42"}).exitStatus,
            0);
        const ProgramResult edited = editOnePixel("other/S042P3.png", {.x = 3, .y = 3, .step = 5});
        ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
        run({"import", "-C", folder.string(), "other/S042P3.png"});
    }
};

}  // namespace

TEST_F(Mods, APackedEditGivesAFreshCopyTheSameFilesAndComesOffAgainByteForByte) {
    run({"import", "-C", "game", "edit/S042P3.png", "edit/S100P3.png"});
    // With a colour changed beside the two sprites, one mod carries both kinds of change through
    // pack, apply and reverse.
    run({"import-palette", "-C", "game", "--palette", "5", "pal/other5.gpl"});
    // The names of the sprites it changes travel with it, and no others.
    std::ofstream("names.txt") << "7 other\n42 hat #head\n100 boot\n";
    run({"pack", "-C", "game", "-o", "hats.m2mod", "--title", "Hats", "--author", "A. Modder", "--names", "names.txt"});
    EXPECT_EQ(membersOf("hats.m2mod"), "mod.json sprites/S042.png sprites/S100.png\n");
    const ProgramResult names =
        python("import json, zipfile\nprint(json.loads(zipfile.ZipFile('hats.m2mod').read('mod.json'))['names'])\n");
    // The first newline at the end belongs to the stored text, the second is added by print.
    // Sprite 7 is gone because the edit leaves it alone.
    EXPECT_EQ(names.standardOutput, "42 hat #head\n100 boot\n\n");

    const ProgramResult shown = toolkit({"list", "hats.m2mod", "--json"});
    ASSERT_EQ(shown.exitStatus, 0) << shown.standardError;
    const nlohmann::json manifest = nlohmann::json::parse(shown.standardOutput);
    EXPECT_EQ(manifest["title"], "Hats");
    EXPECT_EQ(manifest["author"], "A. Modder");
    ASSERT_EQ(manifest["sprites"].size(), 2u);
    // The listing splits the line "42 hat #head" into a name and a list of tags, and the tag loses
    // its '#'.
    EXPECT_EQ(manifest["sprites"][0]["name"], "hat");
    EXPECT_EQ(manifest["sprites"][0]["tags"], nlohmann::json::parse(R"(["head"])"));
    ASSERT_EQ(manifest["palettes"].size(), 1u);
    EXPECT_EQ(manifest["palettes"][0]["palette"], 5);
    // SetUp changed the first colour of the palette, hence entry 0.
    EXPECT_EQ(manifest["palettes"][0]["entry"], 0);

    freshCopy("fresh");
    // Where nothing at all may be written, the wider snapshot is compared; gameFilesOf is for
    // folders whose history may differ.
    const FolderSnapshot before = everything("fresh");
    // The sheet goes to the test's working folder, not into fresh/, so asking for it does not
    // disturb the check that a dry run writes nothing there.
    const ProgramResult dry = toolkit({"apply", "-C", "fresh", "--dry-run", "--sheet", "s.png", "hats.m2mod"});
    ASSERT_EQ(dry.exitStatus, 0) << dry.standardError;
    EXPECT_THAT(dry.standardOutput, HasSubstr("would change 2 sprites and 1 palette colour"));
    EXPECT_TRUE(everything("fresh") == before) << "a dry run wrote";
    // The sheet: sprites 42 and 100, before beside after, as diff --sheet draws them.
    const ProgramResult sheet = toolkit({"diff", "-C", "pristine", "game", "--sheet", "d.png"});
    EXPECT_EQ(readFileBytes("s.png"), readFileBytes("d.png"));

    run({"apply", "-C", "fresh", "hats.m2mod"});
    EXPECT_TRUE(gameFilesOf("fresh") == gameFilesOf("game"));
    // Taken after the first apply, so the second one must leave the history alone as well as the
    // game files.
    const FolderSnapshot applied = everything("fresh");
    const ProgramResult again = toolkit({"apply", "-C", "fresh", "hats.m2mod"});
    EXPECT_EQ(again.exitStatus, 0) << again.standardError;
    EXPECT_THAT(again.standardOutput, HasSubstr("nothing changed"));
    EXPECT_TRUE(everything("fresh") == applied) << "applying twice wrote";

    const ProgramResult mods = toolkit({"mods", "-C", "fresh"});
    // Still step 1, and listed once: the repeated apply recorded no step of its own.
    EXPECT_EQ(mods.standardOutput, "Hats (step 1)\n");
    const ProgramResult history = toolkit({"history", "-C", "fresh"});
    EXPECT_THAT(history.standardOutput, HasSubstr("apply 'Hats'"));

    run({"apply", "-C", "fresh", "--reverse", "hats.m2mod"});
    EXPECT_TRUE(gameFilesOf("fresh") == gameFilesOf("pristine"));
    EXPECT_THAT(toolkit({"apply", "-C", "fresh", "--reverse", "hats.m2mod"}).standardOutput,
                HasSubstr("nothing changed: the folder already is as it was without the mod"));
    // The list holds the mods that are on now, so it is empty again after the reverse although the
    // folder has been through an apply.
    EXPECT_EQ(toolkit({"mods", "-C", "fresh"}).standardOutput, "");

    // A damaged .orig hides nothing of the history, whose copies hold the bases too.
    freshCopy("damaged");
    // A mod keeps its base only as a hash, so taking it off needs an earlier copy with the old
    // pixels. The original is damaged after the apply, which leaves the history's copies as the
    // place to find them.
    run({"apply", "-C", "damaged", "hats.m2mod"});
    // Parentheses give a hundred bytes of 'x'; braces would make a vector of two elements.
    writeFileBytes("damaged/Sprites.sqz.orig", std::vector<std::uint8_t>(100, 'x'));
    run({"apply", "-C", "damaged", "--reverse", "hats.m2mod"});
    EXPECT_TRUE(gameFilesOf("damaged") == gameFilesOf("pristine"));

    // A running viewer's unpacked data follows the archive, as on import.
    freshCopy("viewing");
    // The unpacked file is put there from the unedited archive before the apply, so it can match
    // the edited game's data only if the apply rewrites it too.
    writeFileBytes("viewing/Sprites.m2", unpacked("viewing/Sprites.sqz"));
    run({"apply", "-C", "viewing", "hats.m2mod"});
    EXPECT_EQ(readFileBytes("viewing/Sprites.m2"), unpacked("game/Sprites.sqz"));

    // Undo takes an apply back as it takes an import back.
    freshCopy("undone");
    run({"apply", "-C", "undone", "hats.m2mod"});
    run({"undo", "-C", "undone"});
    EXPECT_TRUE(gameFilesOf("undone") == gameFilesOf("pristine"));
}

TEST_F(Mods, ACopyThatDoesNotFitIsRefusedNamingEachSpriteWithNothingWritten) {
    // Two sprites go into the mod but only one of them is disturbed in moved/. Sprite 100 would
    // fit, and still must not be written when sprite 42 is refused.
    run({"import", "-C", "game", "edit/S042P3.png", "edit/S100P3.png"});
    run({"pack", "-C", "game", "-o", "hats.m2mod"});
    freshCopy("moved");
    otherwiseEdited42("moved");
    const FolderSnapshot before = everything("moved");
    const ProgramResult refused = toolkit({"apply", "-C", "moved", "hats.m2mod"});
    EXPECT_EQ(refused.exitStatus, 1);
    // No --title was given to pack, so the mod goes by its file's name, 'hats'.
    EXPECT_THAT(refused.standardError, HasSubstr("'hats': sprite 42 is neither the mod's base nor its version"));
    EXPECT_THAT(refused.standardError, HasSubstr("apply refused (1 problem); nothing was written"));
    EXPECT_TRUE(everything("moved") == before) << testing::PrintToString(differences(before, everything("moved")));
    // Nor can it be taken off a copy it is not on.
    const ProgramResult notOn = toolkit({"apply", "-C", "moved", "--reverse", "hats.m2mod"});
    EXPECT_EQ(notOn.exitStatus, 1);
    // In reverse the version is what the folder should hold and the base is what it would go back
    // to, so the message names them the other way round.
    EXPECT_THAT(notOn.standardError, HasSubstr("sprite 42 is neither the mod's version nor its base"));
    EXPECT_TRUE(everything("moved") == before);
}

TEST_F(Mods, TwoModsOnDifferentSpritesStackAndComeOffInEitherOrderAndTwoOnOneConflict) {
    run({"import", "-C", "game", "edit/S042P3.png", "edit/S100P3.png"});
    std::ofstream("names.txt") << "42 hat\n";
    // The sprite is chosen by its name: names.txt says that hat is 42, and the member list below
    // confirms that 42 alone was packed.
    run({"pack", "-C", "game", "-o", "a.m2mod", "--sprites", "hat", "--names", "names.txt", "--title", "A"});
    // The quotes inside the title check that it comes back whole wherever titles are quoted or
    // listed together, as in the conflict message and the mods list below.
    run({"pack", "-C", "game", "-o", "b.m2mod", "--sprites", "100", "--title", "B's boots' 'x"});
    EXPECT_EQ(membersOf("a.m2mod"), "mod.json sprites/S042.png\n");

    // In "ab" the mod that went on first comes off first, while the other stays on. In "ba" and
    // "abba" the last one on comes off first.
    const struct {
        const char* folder;
        std::vector<std::string> on;
        std::vector<std::string> off;
    } orders[] = {{"ab", {"a.m2mod", "b.m2mod"}, {"a.m2mod", "b.m2mod"}},
                  {"ba", {"b.m2mod", "a.m2mod"}, {"a.m2mod", "b.m2mod"}},
                  {"abba", {"a.m2mod", "b.m2mod"}, {"b.m2mod", "a.m2mod"}}};
    for (const auto& order : orders) {
        freshCopy(order.folder);
        for (const std::string& mod : order.on) {
            run({"apply", "-C", order.folder, mod});
        }
        EXPECT_TRUE(gameFilesOf(order.folder) == gameFilesOf("game")) << order.folder;
        run({"apply", "-C", order.folder, "--reverse", order.off[0]});
        run({"apply", "-C", order.folder, "--reverse", order.off[1]});
        EXPECT_TRUE(gameFilesOf(order.folder) == gameFilesOf("pristine")) << order.folder;
    }

    // C changes sprite 42 otherwise than A: refused naming both, unless --over.
    freshCopy("c");
    otherwiseEdited42("c");
    // C and A share the same base for sprite 42 but change it differently, so once one of them is
    // on, the sprite is neither the base nor the version of the other.
    run({"pack", "-C", "c", "-o", "c.m2mod", "--title", "C"});
    freshCopy("conflict");
    // Both mods go on in one command and so share step 1. That is why the refusal below names A or
    // B, not A alone.
    run({"apply", "-C", "conflict", "a.m2mod", "b.m2mod"});
    const FolderSnapshot before = everything("conflict");
    const ProgramResult refused = toolkit({"apply", "-C", "conflict", "c.m2mod"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_THAT(refused.standardError, HasSubstr("'C': sprite 42: mod 'A' or 'B's boots' 'x' changed it otherwise"));
    EXPECT_TRUE(everything("conflict") == before);
    // Here A is laid over the game within the same run, so the message can name it alone. The dry
    // run keeps pristine/ as it was.
    const ProgramResult inOneRun = toolkit({"apply", "-C", "pristine", "--dry-run", "a.m2mod", "c.m2mod"});
    EXPECT_THAT(inOneRun.standardError, HasSubstr("'C': sprite 42: mod 'A' changed it otherwise"));

    run({"apply", "-C", "conflict", "--over", "c.m2mod"});
    // C's sprite 42 over A's, B's sprite 100 kept.
    const ProgramResult compared = toolkit({"diff", "-C", "conflict", "c", "--json"});
    // Folder c has C's sprite 42 and the unedited sprite 100. One difference, at 100, means that C
    // won sprite 42 and B's change survived.
    EXPECT_EQ(nlohmann::json::parse(compared.standardOutput)["sprites"].size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(compared.standardOutput)["sprites"][0]["sprite"], 100);
    EXPECT_EQ(toolkit({"mods", "-C", "conflict"}).standardOutput, "A (step 1)\nB's boots' 'x (step 1)\nC (step 2)\n");
    // B comes off although C was applied later, because the two share no sprite.
    run({"apply", "-C", "conflict", "--reverse", "b.m2mod"});
    EXPECT_EQ(toolkit({"mods", "-C", "conflict"}).standardOutput, "A (step 1)\nC (step 2)\n");
    // A is under C at sprite 42: taking A off is refused, naming the mod over it.
    const FolderSnapshot covered = everything("conflict");
    // Sprite 42 now holds C's pixels, so putting A's base back would wipe out C's change.
    const ProgramResult underneath = toolkit({"apply", "-C", "conflict", "--reverse", "a.m2mod"});
    EXPECT_EQ(underneath.exitStatus, 1);
    EXPECT_THAT(underneath.standardError,
                HasSubstr("'A': sprite 42: mod 'C' changed it since; take that one off first"));
    EXPECT_TRUE(everything("conflict") == covered);

    // A step named after two mods is wider than the command column was: the column grows to it.
    std::istringstream listed(toolkit({"history", "-C", "conflict"}).standardOutput);
    std::string header;
    std::getline(listed, header);
    // The position of this heading is where each row's count must start. Without the heading, find
    // gives npos, the size check below fails and the rows are reported instead of being read out
    // of range.
    const std::size_t changed = header.find("changed");
    int steps = 0;
    for (std::string line; std::getline(listed, line) && !line.starts_with("undo");) {
        ++steps;
        EXPECT_TRUE(line.size() > changed && line.compare(changed - 2, 2, "  ") == 0 &&
                    std::isdigit(line[changed]) != 0)
            << "out of line with its header:\n"
            << header << "\n"
            << line;
    }
    // The steps are A with B, C put over them, and B taken off. The refused commands and the dry
    // run added none.
    EXPECT_EQ(steps, 3);
}

TEST_F(Mods, AModFolderIsTakenWhereAModFileIsAndAHostileOneIsRefusedInOneLine) {
    run({"import", "-C", "game", "edit/S042P3.png"});
    run({"pack", "-C", "game", "-o", "hats.m2mod"});
    const ProgramResult unpacked = python("import zipfile\nzipfile.ZipFile('hats.m2mod').extractall('hats')\n");
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.standardError;
    freshCopy("fresh");
    run({"apply", "-C", "fresh", "hats"});
    EXPECT_TRUE(gameFilesOf("fresh") == gameFilesOf("game"));

    // A member beyond the changes, a link out of the folder, and a bomb:
    // the picture deflated from 64 MiB of zeros, its header telling the truth.
    std::ofstream("hats/sprites/S043.png") << "x";
    // The bomb reuses the valid mod.json, so reading gets as far as the picture: 64 << 20 is
    // 67108864 zero bytes, which deflate to very little.
    const ProgramResult bomb = python(
        "import zipfile\n"
        "with zipfile.ZipFile('bomb.m2mod', 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.write('hats/mod.json', 'mod.json')\n"
        "    z.writestr('sprites/S042.png', bytes(64 << 20))\n");
    ASSERT_EQ(bomb.exitStatus, 0) << bomb.standardError;
    // The same bomb with headers that say the picture inflates to 200 bytes.
    const ProgramResult liar = python(
        "import struct\n"
        "b = bytearray(open('bomb.m2mod', 'rb').read())\n"
        "name = b'sprites/S042.png'\n"
        "for sig, named, at in ((b'PK\\x03\\x04', b.find(name), 22),\n"
        "                       (b'PK\\x01\\x02', b.rfind(name), 24)):\n"
        "    struct.pack_into('<I', b, b.rfind(sig, 0, named) + at, 200)\n"
        "open('liar.m2mod', 'wb').write(b)\n");
    ASSERT_EQ(liar.exitStatus, 0) << liar.standardError;
    fs::create_symlink("/etc/passwd", "linked");
    const struct {
        const char* mod;
        const char* reason;
    } hostile[] = {{"hats", "member 'sprites/S043.png': not a change that mod.json names"},
                   {"bomb.m2mod", "member 'sprites/S042.png' inflates past"},
                   {"liar.m2mod", "member 'sprites/S042.png' does not inflate to the size its header gives"},
                   {"linked", "not a mod file (a zip) nor a mod folder"},
                   {"edit/S042P3.png", "not a mod file (a zip) nor a mod folder"}};
    freshCopy("target");
    const FolderSnapshot before = everything("target");
    for (const auto& h : hostile) {
        const ProgramResult refused = toolkit({"apply", "-C", "target", h.mod});
        EXPECT_EQ(refused.exitStatus, 1) << h.mod;
        EXPECT_THAT(refused.standardError, HasSubstr(h.reason)) << h.mod;
        // One newline means one line of error, so a refusal neither repeats itself nor spills
        // over.
        EXPECT_EQ(std::count(refused.standardError.begin(), refused.standardError.end(), '\n'), 1) << h.mod;
    }
    EXPECT_TRUE(everything("target") == before);
    // The extra member has to go first, or it could be refused in place of the link. The picture
    // is then moved out and linked by absolute path, since a relative target would be looked up
    // from hats/sprites.
    fs::remove("hats/sprites/S043.png");
    fs::rename("hats/sprites/S042.png", "S042.png");
    fs::create_symlink(fs::absolute("S042.png"), "hats/sprites/S042.png");
    EXPECT_THAT(toolkit({"show", "hats"}).standardError, HasSubstr("member 'sprites/S042.png' is a link"));
}

TEST_F(Mods, PackWritesItsFileWholeAndNeverOntoTheGamesFiles) {
    // Nothing changed yet: no mod, and no file.
    const ProgramResult empty = toolkit({"pack", "-C", "game", "-o", "none.m2mod"});
    EXPECT_EQ(empty.exitStatus, 1);
    EXPECT_THAT(empty.standardError, HasSubstr("nothing changed against"));
    // symlink_status does not follow links, so even a dangling link left at this name would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status("none.m2mod")));

    run({"import", "-C", "game", "edit/S042P3.png"});
    fs::create_symlink(fs::absolute(gameFolder / "Sprites.sqz"), "ontogame.m2mod");
    std::ofstream("elsewhere.txt") << "kept";
    fs::create_symlink(fs::absolute("elsewhere.txt"), "elsewhere.m2mod");
    const FolderSnapshot game = everything(gameFolder);
    // Status 2 is for a command line that is wrong in itself, such as --from with --since or a
    // title holding 0xFF, a byte that UTF-8 never uses. Status 1 is for what the run finds on
    // disk: a link that leads to the game's archive, or a history without step 7.
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    } refusals[] = {
        {{"-o", "game/in.m2mod"}, 2, "-o game/in.m2mod"},
        {{"-o", "ontogame.m2mod"}, 1, "ontogame.m2mod"},
        {{"-o", "x.m2mod", "--from", "pristine", "--since", "1"}, 2, "--since"},
        {{"-o", "x.m2mod", "--title", "bad \xff title"}, 2, "--title: not UTF-8 text"},
        {{"-o", "x.m2mod", "--since", "7"}, 1, "the history has no step 7"},
    };
    for (const auto& r : refusals) {
        std::vector<std::string> arguments{"pack", "-C", "game"};
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        const ProgramResult refused = toolkit(arguments);
        EXPECT_EQ(refused.exitStatus, r.status) << r.says;
        EXPECT_THAT(refused.standardError, HasSubstr(r.says));
        EXPECT_FALSE(fs::exists("x.m2mod")) << r.says;
    }
    EXPECT_TRUE(everything(gameFolder) == game);

    // A link at the output's name is replaced, never followed.
    run({"pack", "-C", "game", "-o", "elsewhere.m2mod", "--title", "t"});
    EXPECT_EQ(textOf("elsewhere.txt"), "kept");
    EXPECT_FALSE(fs::is_symlink("elsewhere.m2mod"));
    EXPECT_EQ(membersOf("elsewhere.m2mod"), "mod.json sprites/S042.png\n");
    // --since a step, and --from another folder, as diff takes them.
    run({"pack", "-C", "game", "-o", "since.m2mod", "--since", "0", "--title", "t"});
    run({"pack", "-C", "game", "-o", "from.m2mod", "--from", "pristine", "--title", "t"});
    EXPECT_EQ(readFileBytes("since.m2mod"), readFileBytes("elsewhere.m2mod"));
    EXPECT_EQ(readFileBytes("from.m2mod"), readFileBytes("elsewhere.m2mod"));
}

TEST_F(Mods, AnApplyTakesItsTurnBesideARunningWatchWhichGoesOnImporting) {
    // The mod is made in a copy of its own, so game/ is still unedited when the watch starts.
    // both/ gets the two edits in one import and is the result to expect.
    freshCopy("source");
    run({"import", "-C", "source", "edit/S100P3.png"});
    run({"pack", "-C", "source", "-o", "boots.m2mod"});
    freshCopy("both");
    run({"import", "-C", "both", "edit/S042P3.png", "edit/S100P3.png"});

    ProgramRun watch;
    watch.program = builtProgram("mok2dump");
    watch.arguments = {"watch", "-C", "game", "--export", "out", "--palette", "3"};
    const pid_t watching = startInBackground(watch, "watch.log");
    ASSERT_GT(watching, 0);
    // Polls the log every 5 ms for up to 60 s. It returns false at the deadline instead of failing
    // the test, so that the code below still gets to stop the watch.
    const auto logSays = [](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (textOf("watch.log").find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    // The apply must not start before the watch reports that it is running, or the two would not
    // overlap.
    const bool watchingNow = logSays("watching ");
    const ProgramResult applied = toolkit({"apply", "-C", "game", "boots.m2mod"});
    // The watch has already exported its own picture under this name, and copy_file would throw
    // without overwrite_existing. Replacing that picture is the edit the watch should notice.
    fs::copy_file("edit/S042P3.png", "out/S042P3.png", fs::copy_options::overwrite_existing);
    // Waiting for the import to be logged keeps the interrupt below from arriving before the watch
    // has dealt with the picture.
    const bool imported = logSays("sprite 42 (S042P3.png)");
    signalProcess(watching, SIGINT);
    const int status = waitFor(watching);
    // The results are checked only now that the watch has ended: a failed ASSERT returns from the
    // test at once and would have left the process running.
    ASSERT_TRUE(watchingNow) << textOf("watch.log");
    EXPECT_EQ(applied.exitStatus, 0) << applied.standardError;
    EXPECT_TRUE(imported) << textOf("watch.log");
    EXPECT_EQ(status, 0) << textOf("watch.log");
    // Equal data means that the watch imported sprite 42 on top of the applied sprite 100 and did
    // not write back what it had read before the apply. Comparing it unpacked keeps the check
    // independent of how each archive was compressed.
    EXPECT_EQ(unpacked("game/Sprites.sqz"), unpacked("both/Sprites.sqz"));
    EXPECT_THAT(toolkit({"history", "-C", "game"}).standardOutput, HasSubstr("apply 'boots'"));
}
