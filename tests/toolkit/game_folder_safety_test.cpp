// The game folder is never harmed: no output lands on one of its files, two
// imports at once take turns, an import writes all its files or none, and an
// interrupted or killed one leaves no temporary behind for long.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "dos/diet/diet_codec.h"
#include "sprites/catalogue.h"
#include "support/programs_for_any_user.h"
#include "support/signal_process.h"
#include "support/wait_until.h"
#include "toolkit/folder_safety_fixture.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/import/game_edit.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

constexpr int waitSeconds = 60;

// Each case puts a link where an output will go, then compares the whole scratch folder before and
// after, so files written ahead of the refused one would show too.
TEST_F(GameFolderSafety, AnOutputThatIsOrLeadsToAGameFileIsRefusedAndNothingIsWritten) {
    // The `names` text must appear in the error: it ties the output's name to the game file found
    // behind it.
    struct LinkCase {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> arguments;
        std::string names;
    };
    // The folder has to exist before a link can be made in it.
    const auto outFolder = [] { fs::create_directory("out"); };
    const LinkCase cases[] = {
        {"export PNG, a link",
         [&] {
             outFolder();
             // A relative link is resolved from the folder it lies in, hence the ../ here and none
             // for s.png below.
             fs::create_symlink("../game/Sprites.sqz", "out/S001P0.png");
         },
         {"export", "-C", "game", "-o", "out"},
         "out/S001P0.png: that is game/Sprites.sqz"},
        // The last file of the export: none before it is written either.
        {"export PNG, a hard link",
         [&] {
             outFolder();
             // A hard link has no target path to follow; only the file's identity shows that both
             // names are one file.
             fs::create_hard_link("game/Mok2.pal", "out/S459P9.png");
         },
         {"export", "-C", "game", "-o", "out"},
         "out/S459P9.png: that is game/Mok2.pal"},
        {"export BMP, a link",
         [&] {
             outFolder();
             fs::create_symlink(fs::absolute("game/Sprites.sqz"), "out/S001P0.bmp");
         },
         {"export", "-C", "game", "-o", "out", "--format", "bmp"},
         "out/S001P0.bmp: that is game/Sprites.sqz"},
        {"export, a link to a new file in the game folder",
         [&] {
             outFolder();
             // The target does not exist yet, so there is no game file to compare with: only where
             // the link leads gives it away. Writing through it would add a file to the game
             // folder.
             fs::create_symlink("../game/S000P0.png", "out/S000P0.png");
         },
         {"export", "-C", "game", "-o", "out"},
         "out/S000P0.png: that is game/S000P0.png, in the game folder"},
        {"sheet, a link",
         [] { fs::create_symlink("game/Sprites.sqz", "s.png"); },
         {"sheet", "-C", "game", "-o", "s.png"},
         "s.png: that is game/Sprites.sqz"},
        {"sheet's atlas, a link",
         [] { fs::create_symlink("game/Mok2.pal", "s.json"); },
         {"sheet", "-C", "game", "-o", "s.png"},
         "s.json: that is game/Mok2.pal"},
        {"sheet, a hard link",
         [] { fs::create_hard_link("game/Diet.exe", "s.png"); },
         {"sheet", "-C", "game", "-o", "s.png"},
         "s.png: that is game/Diet.exe"},
        {"palettes, a link",
         [&] {
             outFolder();
             fs::create_symlink("../game/Mok2.pal", "out/palette9.act");
         },
         {"palettes", "-C", "game", "-o", "out"},
         "out/palette9.act: that is game/Mok2.pal"},
    };
    // Every case starts from this copy, so damage done through a link in one case cannot carry
    // over into the next.
    fs::copy("game", "pristine", fs::copy_options::recursive);
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("game");
        fs::copy("pristine", "game", fs::copy_options::recursive);
        c.make();
        // Taken after the link is made, so the link itself is no difference.
        const auto before = everything(".");
        const ProgramResult result = toolkit(c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_THAT(result.standardError, HasSubstr(c.names));
        EXPECT_THAT(result.standardError, HasSubstr("nothing was written"));
        // One newline means one line of error, with no second message after it.
        EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
            << result.standardError;
        EXPECT_THAT(differences(before, everything(".")), testing::IsEmpty());
        // Removes the links, not what they point to; names that a case did not make are no error.
        for (const char* made : {"out", "s.png", "s.json"}) fs::remove_all(made);
    }
}

TEST_F(GameFolderSafety, AGameFolderThatCannotBeListedIsSaidSoByEveryCommand) {
    // An ordinary user may enter the folder but not list it: as root the
    // commands run as one; run by one, the folder is made one its owner may
    // not list.
    const bool root = geteuid() == 0;
    // The other user has to pass through the scratch folder to reach the game folder.
    fs::permissions(scratch.path, fs::perms::all);
    // Entering needs the execute bit, listing the read bit. As root, the command runs as another
    // user, for whom the group or other bits count, so the owner may keep everything. Otherwise
    // the owner's own bits decide, and read is left out.
    const fs::perms enterOnly = (root ? fs::perms::owner_all : fs::perms::owner_write | fs::perms::owner_exec) |
                                fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(gameFolder, enterOnly | fs::perms::owner_read);
    // snapshot lists the folder, so it is taken while the owner may still read it.
    const FolderSnapshot before = snapshot(gameFolder);
    // Copies it can reach, wherever the build lies.
    const ProgramsForAnyUser programs;
    const std::vector<std::string> commands[] = {
        {"list", "-C", "game"},
        {"watch", "-C", "game", "edit"},
        {"import", "-C", "game", "edit/S042P3.png"},
        {"export", "-C", "game", "-o", "out"},
    };
    for (const std::vector<std::string>& arguments : commands) {
        SCOPED_TRACE(arguments.front());
        ProgramRun run;
        run.program = programs.folder / "mok2dump";
        run.arguments = arguments;
        if (root) run.user = ordinaryUserId;
        fs::permissions(gameFolder, enterOnly);
        const ProgramResult result = runProgram(run);
        // Readable again before any check, since the closing snapshot lists the folder too.
        fs::permissions(gameFolder, enterOnly | fs::perms::owner_read);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError, "mok2dump: game: Permission denied\n");
    }
    EXPECT_THAT(differences(before, snapshot(gameFolder)), testing::IsEmpty());
}

TEST_F(GameFolderSafety, AnImportRefusesAGameFileThatIsALinkToAnotherOne) {
    for (const char* target : {"Sprites.sqz", "Mok2.pal"}) {
        SCOPED_TRACE(target);
        // The target is relative to the link's own folder, so this is game/Sprites.m2 leading to a
        // file beside it.
        fs::create_symlink(target, gameFolder / "Sprites.m2");
        const FolderSnapshot before = snapshot(gameFolder);
        const ProgramResult result = toolkit({"import", "-C", "game", "edit/S042P3.png"});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_THAT(result.standardError, HasSubstr(std::string("Sprites.m2: a link to ") + target));
        EXPECT_THAT(differences(before, snapshot(gameFolder)), testing::IsEmpty());
        // create_symlink throws when the name is taken, so the next target needs it free.
        fs::remove(gameFolder / "Sprites.m2");
    }
}

TEST_F(GameFolderSafety, TwoImportsAtOnceTakeTurnsAndBothEditsLand) {
    fs::copy("game", "pristine", fs::copy_options::recursive);
    fs::copy("game", "both", fs::copy_options::recursive);
    // The reference: the same two edits made one after the other, where neither can overwrite the
    // other.
    ASSERT_EQ(runProgram(importRun("edit/S042P3.png", "both")).exitStatus, 0);
    ASSERT_EQ(runProgram(importRun("edit/S100P3.png", "both")).exitStatus, 0);
    const std::vector<std::uint8_t> expected = unpacked("both/Sprites.sqz");
    // How the two imports overlap depends on timing, so one good run proves little.
    constexpr int runs = 12;
    int editsLost = 0;
    for (int run = 0; run < runs; ++run) {
        fs::remove_all("game");
        fs::copy("pristine", "game", fs::copy_options::recursive);
        const pid_t first = startInBackground(importRun("edit/S042P3.png"));
        const pid_t second = startInBackground(importRun("edit/S100P3.png"));
        const bool firstSaid = waitFor(first) == 0;
        const bool secondSaid = waitFor(second) == 0;
        EXPECT_TRUE(firstSaid && secondSaid) << "run " << run;
        const std::vector<std::uint8_t> data = unpacked("game/Sprites.sqz");
        // An edit counts as lost only when its import reported success; a failed import is caught
        // by the check above. Comparing single blocks tells which of the two edits went missing,
        // and a run can add up to 2.
        editsLost += firstSaid && blockOf(data, firstSprite) != blockOf(expected, firstSprite);
        editsLost += secondSaid && blockOf(data, secondSprite) != blockOf(expected, secondSprite);
    }
    EXPECT_EQ(editsLost, 0) << "edits lost in " << runs << " runs of two imports at once";
}

// The viewer's own waits for the lock are tested beside it (viewer/beside_an_import_test).
TEST_F(GameFolderSafety, AnImportWaitsForTheFolder) {
    // The test holds the folder's lock, as an import in progress does.
    const int folder = open("game", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The lock belongs to this open folder and lasts until the close below. O_CLOEXEC keeps the
    // started import from holding on to a copy of the descriptor, which would keep the lock alive.
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    const std::vector<std::uint8_t> archive = readFileBytes("game/Sprites.sqz");
    const pid_t waiting = startInBackground(importRun("edit/S042P3.png"), "import.log");
    // The first output shows that the import has reached its wait; without this, the checks below
    // could run before it had started.
    waitUntil([] { return !readFileBytes("import.log").empty(); }, std::chrono::seconds(waitSeconds));
    const std::vector<std::uint8_t> said = readFileBytes("import.log");
    // The holder is named, so that one that waits for a key can be found.
    EXPECT_THAT(std::string(said.begin(), said.end()),
                HasSubstr("(pid " + std::to_string(getpid()) + "), which has the folder locked\n"));

    // Time for a wrong write to happen. On a slow machine this may miss one, but it cannot fail an
    // import that waits properly.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readFileBytes("game/Sprites.sqz"), archive) << "the import wrote while the folder was locked";
    // Closing the only descriptor releases the lock, and the import goes on.
    close(folder);
    EXPECT_EQ(waitFor(waiting), 0);
    EXPECT_NE(readFileBytes("game/Sprites.sqz"), archive);
}

TEST_F(GameFolderSafety, AnImportThatCannotMakeEveryFileChangesNone) {
    // With Sprites.m2 in the folder an import has the unpacked data to write as well as the
    // archive, so it can fail part of the way through.
    addDataFile();
    const struct {
        rlim_t limit;
        const char* fails;
    } cases[] = {
        // Room for the archive and its .orig, not for the unpacked data.
        {100 * 1024, "game/Sprites.m2: cannot write the temporary file: File too large; nothing was written"},
        {1024, "game/Sprites.sqz.orig: cannot write the temporary file: File too large; nothing was written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fails);
        const FolderSnapshot before = snapshot(gameFolder);
        ProgramRun run = importRun("edit/S042P3.png");
        // A write past this size fails with "File too large", which stands in for a full disk at a
        // chosen point: 1024 bytes stop the .orig, 102400 only the larger unpacked data.
        run.fileSizeLimit = c.limit;
        const ProgramResult result = runProgram(run);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError, std::string("mok2dump: ") + c.fails + "\n");
        // No file may be reported as written when none was.
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_THAT(differences(before, snapshot(gameFolder)), testing::IsEmpty());
    }
    // The same import without the limit succeeds, so the refusals came from the limit and left
    // nothing that blocks a later import.
    const ProgramResult again = runProgram(importRun("edit/S042P3.png"));
    EXPECT_EQ(again.exitStatus, 0) << again.standardError;
    EXPECT_EQ(unpacked("game/Sprites.sqz"), readFileBytes("game/Sprites.m2"));
}

// A live import plans before it takes the lock; what changed meanwhile is not overwritten.
TEST_F(GameFolderSafety, APlanMadeFromDataThatHasSinceChangedIsRefused) {
    const GameFolder game = readGameFolder(gameFolder);
    std::vector<std::uint8_t> block = blockOf(game.spriteData, firstSprite);
    // Flipping all eight bits makes sure that the block differs from the archive's, whatever it
    // held: 0x0F becomes 0xF0.
    block[0] ^= 0xFF;
    GameEdit edit;
    edit.sprites.push_back({firstSprite, block, std::nullopt});

    fs::copy("game", "elsewhere", fs::copy_options::recursive);
    // The competing import runs in a copy, and only its archive is brought back, so the game
    // folder changes in that one file and gets no .orig.
    ASSERT_EQ(runProgram(importRun("edit/S100P3.png", "elsewhere")).exitStatus, 0);
    fs::copy_file("elsewhere/Sprites.sqz", "game/Sprites.sqz", fs::copy_options::overwrite_existing);
    const FolderSnapshot before = snapshot(gameFolder);
    // Locked after the snapshot, so the lock's own file shows up as a difference below. The lock
    // is held to the end of the test, for both plans.
    const FolderLock lock(gameFolder);
    try {
        // `game` was read before the archive was replaced, so planning or committing has to notice
        // the difference; the test accepts the error from either.
        commitGameEdit(lock, planGameEdit(lock, edit, &game));
        ADD_FAILURE() << "the changed archive was overwritten";
    } catch (const ToolError& error) {
        EXPECT_STREQ(error.what(),
                     "game/Sprites.sqz: changed since the import read it; nothing was written; "
                     "run the import again");
    }
    // Only the lock's own file, there while the lock is held.
    EXPECT_THAT(differences(before, snapshot(gameFolder)), testing::ElementsAre(std::string(lockFileName)));

    // Read again under the lock, the same edit goes through: it was the old reading that was
    // refused, not the edit.
    const GameFolder now = readGameFolder(gameFolder);
    EXPECT_EQ(commitGameEdit(lock, planGameEdit(lock, edit, &now)),
              std::vector<std::string>{"Sprites.sqz (the old one kept as Sprites.sqz.orig)"});
    const std::vector<std::uint8_t> data = unpacked("game/Sprites.sqz");
    EXPECT_EQ(blockOf(data, firstSprite), block);
    EXPECT_EQ(blockOf(data, secondSprite), blockOf(now.spriteData, secondSprite)) << "the other edit is kept";
}

// Starts the import and sends it the signal as soon as its first temporary
// appears; gives its exit status (-1 when the signal ended it).
int interruptAtFirstTemporary(const ProgramRun& run, int signalNumber) {
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // Watched before the import starts, so that no file it makes can be missed.
    inotify_add_watch(watch, gameFolder.c_str(), IN_CREATE);
    const pid_t pid = startInBackground(run);
    for (bool sent = false; !sent;) {
        int status = 0;
        // This call also reaps the import, so its status is returned here; the waitFor at the end
        // is only for one that was still running.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            close(watch);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        pollfd ready{watch, POLLIN, 0};
        // The 10 ms limit brings the loop back to waitpid, so an import that ends without making a
        // hidden file does not leave it waiting for ever.
        if (poll(&ready, 1, 10) <= 0) continue;
        // Events are read in place through a cast, so the buffer needs their alignment.
        alignas(inotify_event) char events[4096];
        const ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got && !sent;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // Any new name that starts with a dot sets off the signal. An event without a name has
            // len 0, so len is checked before the name is read. If the signal could not be sent,
            // the loop goes on.
            sent = event->len > 0 && event->name[0] == '.' && signalProcess(pid, signalNumber);
            // Events vary in size: len counts the name with its padding. A 26-letter name is
            // padded to 32 bytes, so the next event starts 16 + 32 = 48 bytes on.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return waitFor(pid);
}

TEST_F(GameFolderSafety, AnInterruptedImportRemovesItsTemporariesAndLeavesTheArchiveWhole) {
    fs::copy("game", "pristine", fs::copy_options::recursive);
    constexpr int runs = 8;
    // Each of the four signals gets its own 8 runs, because where in the import the signal lands
    // differs from run to run.
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        int leftBehind = 0, endedBySignal = 0;
        for (int run = 0; run < runs; ++run) {
            fs::remove_all("game");
            fs::copy("pristine", "game", fs::copy_options::recursive);
            // Needed in every run, as the pristine copy was made without the data file.
            addDataFile();
            // Counted for the failure message only: an import may also finish before the signal
            // takes effect, and that is no failure.
            endedBySignal += interruptAtFirstTemporary(importRun("edit/S042P3.png"), signalNumber) == -1;
            leftBehind += !hiddenNames(gameFolder).empty();
            // Old or new, the archive and the data file agree and are whole.
            EXPECT_EQ(unpacked("game/Sprites.sqz"), readFileBytes("game/Sprites.m2")) << strsignal(signalNumber);
        }
        EXPECT_EQ(leftBehind, 0) << strsignal(signalNumber) << ": runs that left a temporary, of " << runs << " ("
                                 << endedBySignal << " ended by the signal)";
    }
}

TEST_F(GameFolderSafety, TheNextImportRemovesTheTemporariesOfAKilledOne) {
    addDataFile();
    // SIGKILL cannot be caught, so the import gets no chance to tidy up. What it really leaves
    // depends on timing, which is why the files below are also put there by hand.
    interruptAtFirstTemporary(importRun("edit/S042P3.png"), SIGKILL);
    // As a killed import may leave them, and one of the viewer's, which an import leaves alone.
    writeFileBytes("game/.Sprites.sqz.import-AbC123", {1, 2, 3});
    writeFileBytes("game/.Sprites.m2.orig.import-xyz789", {4});
    // Marked .partial- rather than .import-, which is what tells the two kinds apart.
    writeFileBytes("game/.Sprites.m2.partial-q1w2e3", {5});
    const ProgramResult next = runProgram(importRun("edit/S100P3.png"));
    EXPECT_EQ(next.exitStatus, 0) << next.standardError;
    // The whole list is compared, so a lock file left by either import would fail this too.
    EXPECT_EQ(hiddenNames(gameFolder), std::vector<std::string>{".Sprites.m2.partial-q1w2e3"});
}

}  // namespace
