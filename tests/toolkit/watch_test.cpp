// `watch` on a real folder: saves it must not miss (after the kernel drops
// events, made by link()), the folders it must hold on to, and the game
// files it must leave whole whatever happens to the saves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "support/signal_process.h"
#include "support/wait_until.h"
#include "toolkit/folder_safety_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Runs the watch command as a child process on a scratch game folder, saves pictures or sends
// signals while it runs, and judges it by its log, its exit status and the files it leaves. A test
// starts the watch and waits for its first log line before touching the watched folder, since log
// text is the only sign of how far the child has got. Afterwards the game folder is compared with
// an untouched copy and with one that holds both edits. This limit is only reached on failure,
// because waiting stops as soon as the text appears.
constexpr auto lineDeadline = std::chrono::seconds(60);

class Watch : public GameFolderSafety {
protected:
    void SetUp() override {
        GameFolderSafety::SetUp();
        makePristineAndBoth();
    }
    void TearDown() override {
        if (watching > 0) {
            signalWatch(SIGKILL);
            waitFor(watching);
        }
        GameFolderSafety::TearDown();
    }
    // watch --export out, in palette 3, once it says it is watching.
    void startWatch(std::vector<std::string> arguments = {"watch", "-C", "game", "--export", "out", "--palette", "3"}) {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.arguments = std::move(arguments);
        fs::remove("watch.log");
        watching = startInBackground(run, "watch.log");
        ASSERT_TRUE(waitForLog("watching ")) << textOf("watch.log");
    }
    // Waits for the text in the watch's log; false when it never came.
    static bool waitForLog(const std::string& text, std::size_t times = 1) {
        return waitUntil(
            [&] {
                const std::string log = textOf("watch.log");
                std::size_t found = 0;
                for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
                return found >= times;
            },
            lineDeadline);
    }
    // Ends the watch by Ctrl+C; its exit status.
    int endWatch() {
        if (watching <= 0) return -2;
        signalWatch(SIGINT);
        const int status = waitFor(watching);
        watching = -1;
        return status;
    }
    // The exit status once it ends within `seconds` (-1 for a signal), or
    // nothing while it still runs.
    std::optional<int> endsWithin(int seconds) {
        int status = 0;
        if (!waitUntil([&] { return waitpid(watching, &status, WNOHANG) == watching; },
                       std::chrono::seconds(seconds))) {
            return std::nullopt;
        }
        watching = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void signalWatch(int signalNumber) const { signalProcess(watching, signalNumber); }
    static bool hasBothEdits() { return unpacked("game/Sprites.sqz") == unpacked("both/Sprites.sqz"); }
    pid_t watching = -1;
};

TEST_F(Watch, SavesWhoseEventsTheKernelDroppedAreFoundByARescanAndImported) {
    startWatch();
    // A stopped process reads no events, so they pile up in the kernel's queue until it overflows.
    signalWatch(SIGSTOP);
    // More events than the kernel queues (16,384 by default), then the saves,
    // with old times kept as tar keeps them.
    constexpr int filler = 20000;
    // Even one event per file gives 20,000, which is more than 16,384.
    for (int i = 0; i < filler; ++i) std::ofstream("out/note" + std::to_string(i) + ".txt");
    for (const char* name : {"S042P3.png", "S100P3.png"}) {
        fs::copy_file(fs::path("edit") / name, fs::path("out") / name, fs::copy_options::overwrite_existing);
        // A rescan that looked only for times newer than the last one seen would miss these files.
        fs::last_write_time(fs::path("out") / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    }
    signalWatch(SIGCONT);
    EXPECT_TRUE(waitForLog("sprite 100 (S100P3.png)")) << textOf("watch.log");
    // The count of 2 also shows that the thousands of notes are not taken for pictures.
    EXPECT_THAT(textOf("watch.log"), HasSubstr("the kernel dropped file events (its queue was full); every file "
                                               "looked at again: 2 files changed"));
    EXPECT_EQ(endWatch(), 0);
    EXPECT_TRUE(hasBothEdits()) << textOf("watch.log");
    // The backup must hold the archive as it was before the first import.
    EXPECT_EQ(readFileBytes("game/Sprites.sqz.orig"), readFileBytes("pristine/Sprites.sqz"));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
    EXPECT_EQ(readFileBytes("game/Diet.exe"), readFileBytes("pristine/Diet.exe"));
}

// Saves the edited picture into the folder as an editor does, through a
// temporary renamed over the name.
void saveEdit(const std::string& name, const fs::path& folder = "out") {
    // The temporary lies in the same folder, so the rename stays within one file system and the
    // picture appears under its name complete.
    fs::copy_file(fs::path("edit") / name, folder / ("." + name + ".tmp"), fs::copy_options::overwrite_existing);
    fs::rename(folder / ("." + name + ".tmp"), folder / name);
}

// An editor's "save all" (or tar, rsync, git checkout) rewrites the other
// palettes' copies of a sprite with their own bytes in the same burst as the
// edit: they give the sprite as the archive has it, and the edit lands.
TEST_F(Watch, UnchangedCopiesRewrittenBesideAnEditAreNoConflict) {
    startWatch({"watch", "-C", "game", "--export", "out"});
    signalWatch(SIGSTOP);
    saveEdit("S042P3.png");
    saveEdit("S100P3.png");
    for (const char* same : {"S042P0.png", "S042P5.png", "S100P9.png"}) {
        const std::vector<std::uint8_t> bytes = readFileBytes(fs::path("out") / same);
        writeFileBytes(fs::path("out") / same, bytes);
    }
    signalWatch(SIGCONT);
    EXPECT_TRUE(waitForLog("sprite 100 (S100P3.png)")) << textOf("watch.log");
    EXPECT_THAT(textOf("watch.log"), HasSubstr("sprite 42 (S042P3.png)"));
    EXPECT_THAT(textOf("watch.log"), Not(HasSubstr("differs from")));
    EXPECT_EQ(endWatch(), 0);
    EXPECT_TRUE(hasBothEdits()) << textOf("watch.log");
    EXPECT_EQ(readFileBytes("game/Sprites.sqz.orig"), readFileBytes("pristine/Sprites.sqz"));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
    EXPECT_EQ(readFileBytes("game/Diet.exe"), readFileBytes("pristine/Diet.exe"));
}

// After an edit has landed, an export of the same sprite in another palette,
// rewritten later with the bytes it was exported with, is no edit either: it
// must not put the sprite back as it was.
TEST_F(Watch, AnUnchangedCopyRewrittenAfterTheEditLandedDoesNotPutTheSpriteBack) {
    startWatch({"watch", "-C", "game", "--export", "out"});
    saveEdit("S042P3.png");
    ASSERT_TRUE(waitForLog("sprite 42 (S042P3.png)")) << textOf("watch.log");
    const std::vector<std::uint8_t> bytes = readFileBytes("out/S042P5.png");
    writeFileBytes("out/S042P5.png", bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    saveEdit("S100P3.png");
    EXPECT_TRUE(waitForLog("sprite 100 (S100P3.png)")) << textOf("watch.log");
    EXPECT_EQ(endWatch(), 0);
    EXPECT_THAT(textOf("watch.log"), Not(HasSubstr("S042P5.png")));
    EXPECT_TRUE(hasBothEdits()) << textOf("watch.log");
    EXPECT_EQ(readFileBytes("game/Sprites.sqz.orig"), readFileBytes("pristine/Sprites.sqz"));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
    EXPECT_EQ(readFileBytes("game/Diet.exe"), readFileBytes("pristine/Diet.exe"));
}

// An undo by another program puts every file in play again: the same edit
// saved once more lands again.
TEST_F(Watch, AnEditSavedAgainAfterAnUndoLandsAgain) {
    startWatch();
    saveEdit("S042P3.png");
    ASSERT_TRUE(waitForLog("sprite 42 (S042P3.png)")) << textOf("watch.log");
    const ProgramResult undone = toolkit({"undo", "-C", "game"});
    ASSERT_EQ(undone.exitStatus, 0) << undone.standardError;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    saveEdit("S042P3.png");
    EXPECT_TRUE(waitForLog("sprite 42 (S042P3.png)", 2)) << textOf("watch.log");
    EXPECT_EQ(endWatch(), 0);
    EXPECT_TRUE(blockOf(unpacked("game/Sprites.sqz"), firstSprite) ==
                blockOf(unpacked("both/Sprites.sqz"), firstSprite));
    EXPECT_EQ(readFileBytes("game/Sprites.sqz.orig"), readFileBytes("pristine/Sprites.sqz"));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
    EXPECT_EQ(readFileBytes("game/Diet.exe"), readFileBytes("pristine/Diet.exe"));
}

TEST_F(Watch, ASaveMadeWithLinkIsImportedWithItsTimeToTheMillisecond) {
    startWatch();
    fs::copy_file("edit/S042P3.png", "made.png");
    fs::remove("out/S042P3.png");
    ASSERT_EQ(link("made.png", "out/S042P3.png"), 0);
    EXPECT_TRUE(waitForLog("sprite 42 (S042P3.png)")) << textOf("watch.log");
    EXPECT_THAT(textOf("watch.log"),
                testing::ContainsRegex("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}  sprite 42 \\(S042P3\\.png\\): "));
    EXPECT_EQ(endWatch(), 0);
    EXPECT_TRUE(blockOf(unpacked("game/Sprites.sqz"), firstSprite) ==
                blockOf(unpacked("both/Sprites.sqz"), firstSprite));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
    EXPECT_EQ(readFileBytes("game/Diet.exe"), readFileBytes("pristine/Diet.exe"));
}

TEST_F(Watch, AGameFileBrieflyMissingIsWaitedForAndTheWatchGoesOn) {
    startWatch();
    saveEdit("S042P3.png");
    ASSERT_TRUE(waitForLog("sprite 42 (S042P3.png)")) << textOf("watch.log");
    // Undone by hand: the archive deleted, then its .orig copied back.
    fs::remove("game/Sprites.sqz");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fs::copy_file("game/Sprites.sqz.orig", "game/Sprites.sqz");
    saveEdit("S100P3.png");
    EXPECT_TRUE(waitForLog("sprite 100 (S100P3.png)")) << textOf("watch.log");
    EXPECT_EQ(endWatch(), 0) << textOf("watch.log");
    const std::vector<std::uint8_t> data = unpacked("game/Sprites.sqz");
    EXPECT_TRUE(blockOf(data, firstSprite) == blockOf(unpacked("pristine/Sprites.sqz"), firstSprite))
        << "the undo is kept";
    EXPECT_TRUE(blockOf(data, secondSprite) == blockOf(unpacked("both/Sprites.sqz"), secondSprite));
    EXPECT_EQ(readFileBytes("game/Sprites.sqz.orig"), readFileBytes("pristine/Sprites.sqz"));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
}

TEST_F(Watch, AFolderGivenAsALinkIsWatchedAndReadWhereTheLinkLedAtTheStart) {
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "out", "--palette", "3"}).exitStatus, 0);
    fs::copy("out", "other", fs::copy_options::recursive);
    fs::create_directory_symlink("out", "link");
    startWatch({"watch", "-C", "game", "--palette", "3", "link"});
    fs::remove("link");
    fs::create_directory_symlink("other", "link");
    saveEdit("S042P3.png");
    EXPECT_TRUE(waitForLog("sprite 42 (S042P3.png)")) << textOf("watch.log");
    EXPECT_EQ(endWatch(), 0);
    EXPECT_TRUE(blockOf(unpacked("game/Sprites.sqz"), firstSprite) ==
                blockOf(unpacked("both/Sprites.sqz"), firstSprite));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
}

// Files export --named writes are edits, each line naming its sprite; a
// copy under another name (an editor's backup) is no edit and is left alone.
TEST_F(Watch, NamedFilesAreEditsAndACopyUnderAnotherNameIsLeftAlone) {
    std::ofstream("game/names.txt") << "42 hero\n100 boss\n";
    fs::create_directory("out");
    startWatch({"watch", "-C", "game", "--palette", "3", "out"});
    signalWatch(SIGSTOP);
    fs::copy_file("edit/S100P3.png", "out/S042P3-old.png");
    fs::copy_file("edit/S042P3.png", "out/S042P3-hero.png");
    fs::copy_file("edit/S100P3.png", "out/S100P3-boss.png");
    signalWatch(SIGCONT);
    EXPECT_TRUE(waitForLog("sprite 100 boss (S100P3-boss.png)")) << textOf("watch.log");
    EXPECT_THAT(textOf("watch.log"), HasSubstr("sprite 42 hero (S042P3-hero.png)"));
    EXPECT_THAT(textOf("watch.log"), Not(HasSubstr("old")));
    EXPECT_EQ(endWatch(), 0);
    EXPECT_TRUE(hasBothEdits()) << textOf("watch.log");
}

TEST_F(Watch, AFolderItCannotWatchIsNamedAsItWasGiven) {
    writeFileBytes("afile", {1});
    fs::create_directory("game/edit");
    const struct {
        std::vector<std::string> arguments;
        std::string said;
        int status;
    } cases[] = {
        {{"watch", "-C", "game", "afile"}, "mok2dump: afile: not a folder; watch the folder the pictures are in\n", 1},
        {{"watch", "-C", "game", "--export", "game/edit"},
         "mok2dump: watch: game/edit: that is inside the game folder, which only import and import-palette change; ",
         2},
    };
    for (const auto& c : cases) {
        const ProgramResult result = toolkit(c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr(c.said));
    }
    fs::remove("game/edit");
    EXPECT_THAT(differences(snapshot("pristine"), snapshot("game")), IsEmpty());
}

TEST_F(Watch, AnEndingSignalEndsAWatchWaitingForTheFolderAtOnceWithNothingWritten) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signalNumber));
        fs::remove_all("out");
        startWatch();
        // The test holds the folder's lock, as a long import does.
        const int folder = open("game", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(flock(folder, LOCK_EX), 0);
        saveEdit("S042P3.png");
        ASSERT_TRUE(waitForLog(", which has the folder locked"));
        signalWatch(signalNumber);
        EXPECT_EQ(endsWithin(10), std::optional<int>(0)) << "still waiting for the lock";
        close(folder);
        EXPECT_THAT(differences(snapshot("pristine"), snapshot("game")), IsEmpty());
    }
}

// A watch under nohup goes on after a hang-up; Ctrl+\ ends it as Ctrl+C does.
TEST_F(Watch, ASignalIgnoredAtTheStartStaysIgnoredAndCtrlBackslashIsCtrlC) {
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    run.arguments = {"watch", "-C", "game", "--export", "out", "--palette", "3"};
    watching = fork();
    if (watching == 0) {
        signal(SIGHUP, SIG_IGN);
        const int output = open("watch.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        execInChild(run);
    }
    ASSERT_TRUE(waitForLog("watching "));
    signalWatch(SIGHUP);
    EXPECT_EQ(endsWithin(1), std::nullopt) << "a hang-up ended a watch started under nohup";
    saveEdit("S042P3.png");
    EXPECT_TRUE(waitForLog("sprite 42 (S042P3.png)")) << textOf("watch.log");
    signalWatch(SIGQUIT);
    EXPECT_EQ(endsWithin(10), std::optional<int>(0));
    EXPECT_FALSE(fs::exists("core"));
    EXPECT_TRUE(blockOf(unpacked("game/Sprites.sqz"), firstSprite) ==
                blockOf(unpacked("both/Sprites.sqz"), firstSprite));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
}

// A palette file and a picture saved together are one import: the picture
// refused, the palette is not written either.
TEST_F(Watch, ABurstOfAPaletteAndAPictureLandsWholeOrNotAtAll) {
    ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pal", "--palette", "3", "--format", "gpl"}).exitStatus, 0);
    // An entry the edited picture does not use becomes a colour the game shows as it is.
    const ProgramResult edited = python(
        "from PIL import Image\n"
        "im = Image.open('edit/S042P3.png')\n"
        "im.crop((0, 0, im.width - 1, im.height)).save('edit/wrong.png')\n"
        "unused = min(set(range(16)) - {i for _, i in im.getcolors()})\n"
        "lines = open('pal/palette3.gpl').read().splitlines()\n"
        "first = len(lines) - 16\n"
        "lines[first + unused] = '252 0 252 edited'\n"
        "open('pal/edited.gpl', 'w').write('\\n'.join(lines) + '\\n')\n");
    ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    const std::string gpl = textOf("pal/edited.gpl");
    startWatch();
    writeFileBytes("out/.palette3.gpl", {gpl.begin(), gpl.end()});
    fs::copy_file("edit/wrong.png", "out/.S042P3.png");
    fs::rename("out/.palette3.gpl", "out/palette3.gpl");
    fs::rename("out/.S042P3.png", "out/S042P3.png");
    EXPECT_TRUE(waitForLog("import refused (1 problem); nothing was written")) << textOf("watch.log");
    EXPECT_THAT(differences(snapshot("pristine"), snapshot("game")), IsEmpty()) << textOf("watch.log");

    // Corrected, the two land together.
    saveEdit("S042P3.png");
    writeFileBytes("out/palette3.gpl", {gpl.begin(), gpl.end()});
    EXPECT_TRUE(waitForLog("palette 3 (palette3.gpl): 1 colour")) << textOf("watch.log");
    EXPECT_TRUE(waitForLog("sprite 42 (S042P3.png)")) << textOf("watch.log");
    EXPECT_EQ(endWatch(), 0);
    EXPECT_NE(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
    EXPECT_EQ(readFileBytes("game/Mok2.pal.orig"), readFileBytes("pristine/Mok2.pal"));
    EXPECT_TRUE(blockOf(unpacked("game/Sprites.sqz"), firstSprite) ==
                blockOf(unpacked("both/Sprites.sqz"), firstSprite));
}

}  // namespace
