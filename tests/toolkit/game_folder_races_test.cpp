// Races on a game folder, run the same way every time where a pause point or
// a failing lock makes that possible: imports where the folder cannot be
// locked, a game file changed between an import's check and its write.
// Every test checks every game file's bytes afterwards.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "support/lock_holder.h"
#include "support/programs_for_any_user.h"
#include "support/signal_process.h"
#include "support/wait_until.h"
#include "toolkit/folder_safety_fixture.h"
#include "toolkit/game_files/game_folder_lock.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const std::string noLocks = std::to_string(ENOLCK);
constexpr const char* lockFile = "game/.mok2dump-import.lock";

class GameFolderRaces : public GameFolderSafety {
protected:
    // Both edits imported one after the other into a copy: what the game folder must end as.
    void SetUp() override {
        GameFolderSafety::SetUp();
        makePristineAndBoth();
    }
    static void restoreGame() {
        fs::remove_all("game");
        fs::copy("pristine", "game", fs::copy_options::recursive);
    }
    static ProgramRun withoutFolderLocks(ProgramRun run) {
        preloadRacePoints(run, {{"MOK2_TEST_FLOCK_ERRNO", noLocks}});
        return run;
    }
};

TEST_F(GameFolderRaces, WhereTheFolderCannotBeLockedImportsTakeTurnsThroughALockFile) {
    constexpr int runs = 10;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        restoreGame();
        const pid_t first = startInBackground(withoutFolderLocks(importRun("edit/S042P3.png")), "first.log");
        const pid_t second = startInBackground(withoutFolderLocks(importRun("edit/S100P3.png")), "second.log");
        EXPECT_EQ(waitFor(first), 0) << textOf("first.log");
        EXPECT_EQ(waitFor(second), 0) << textOf("second.log");
        for (const char* log : {"first.log", "second.log"}) {
            EXPECT_THAT(textOf(log), HasSubstr("game: the folder cannot be locked (No locks available); imports take "
                                               "turns through game/.mok2dump-import.lock instead\n"));
        }
        // Both edits, the first archive kept as the .orig, nothing else changed or left.
        EXPECT_TRUE(unpacked("game/Sprites.sqz") == unpacked("both/Sprites.sqz")) << "an edit was lost";
        FolderSnapshot expected = snapshot("pristine");
        expected["Sprites.sqz.orig"] = expected["Sprites.sqz"];
        FolderSnapshot now = snapshot("game");
        now["Sprites.sqz"] = expected["Sprites.sqz"];
        EXPECT_TRUE(now == expected) << testing::PrintToString(differences(expected, now));
        EXPECT_THAT(hiddenNames("game"), IsEmpty());
    }
}

TEST_F(GameFolderRaces, ALockFileIsWaitedForWhileItsImportRunsAndTakenOverOnceItHasEnded) {
    // Held by this test, which runs on.
    const std::string live = thisTestsLockLine();
    writeFileBytes(lockFile, {live.begin(), live.end()});
    const pid_t waiting = startInBackground(withoutFolderLocks(importRun("edit/S042P3.png")), "import.log");
    waitUntil([] { return textOf("import.log").find("waiting") != std::string::npos; }, std::chrono::seconds(60));
    EXPECT_THAT(textOf("import.log"),
                HasSubstr("(pid " + std::to_string(getpid()) + "), which holds game/.mok2dump-import.lock\n"));
    FolderSnapshot held = snapshot("pristine");
    held[".mok2dump-import.lock"] = readFileBytes(lockFile);
    EXPECT_THAT(differences(held, snapshot("game")), IsEmpty()) << "written while the lock file was held";
    fs::remove(lockFile);
    EXPECT_EQ(waitFor(waiting), 0) << textOf("import.log");
    EXPECT_TRUE(blockOf(unpacked("game/Sprites.sqz"), firstSprite) ==
                blockOf(unpacked("both/Sprites.sqz"), firstSprite));

    // Left by an import that was killed: a process that has ended.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitFor(ended);
    const std::string dead = lockHolderLine(ended, thisMachine(), thisBoot(), startTimeOf(getpid()));
    writeFileBytes(lockFile, {dead.begin(), dead.end()});
    const ProgramResult next = runProgram(withoutFolderLocks(importRun("edit/S100P3.png")));
    EXPECT_EQ(next.exitStatus, 0) << next.standardError;
    EXPECT_THAT(next.standardError, Not(HasSubstr("waiting")));
    EXPECT_TRUE(unpacked("game/Sprites.sqz") == unpacked("both/Sprites.sqz"));
    EXPECT_THAT(hiddenNames("game"), IsEmpty());
}

// The web page takes turns through the lock file alone: an import that
// holds the folder's own lock makes the lock file too, and waits while the
// page's is there.
TEST_F(GameFolderRaces, WithTheFolderLockedAnImportStillTakesTurnsWithThePagesLockFile) {
    const std::string page = "0 page-1234-5678\n";
    writeFileBytes(lockFile, {page.begin(), page.end()});
    const pid_t waiting = startInBackground(importRun("edit/S042P3.png"), "import.log");
    waitUntil([] { return textOf("import.log").find("waiting") != std::string::npos; }, std::chrono::seconds(60));
    EXPECT_THAT(textOf("import.log"),
                HasSubstr("game: waiting for the web page, which holds game/.mok2dump-import.lock; if no page has "
                          "the folder open, remove game/.mok2dump-import.lock\n"));
    FolderSnapshot held = snapshot("pristine");
    held[".mok2dump-import.lock"] = readFileBytes(lockFile);
    EXPECT_THAT(differences(held, snapshot("game")), IsEmpty()) << "written while the page held the lock file";
    fs::remove(lockFile);
    EXPECT_EQ(waitFor(waiting), 0) << textOf("import.log");
    EXPECT_THAT(textOf("import.log"), Not(HasSubstr("cannot be locked")));

    // While an import writes, its lock file is there for the page to see; then gone.
    restoreGame();
    fs::remove_all("pause");
    ProgramRun run = importRun("edit/S042P3.png");
    const PausePoint pause = pauseWhenOpening(run, ".import-", "pause");
    const pid_t import = startInBackground(run, "second.log");
    ASSERT_TRUE(waitUntilPaused(pause));
    EXPECT_EQ(textOf(lockFile), lockHolderLine(import, thisMachine(), thisBoot(), startTimeOf(import)));
    letGo(pause);
    EXPECT_EQ(waitFor(import), 0) << textOf("second.log");
    EXPECT_THAT(hiddenNames("game"), IsEmpty());

    // The page's file a minute old was left by a closed tab; an empty one, by a killed import.
    for (const std::string& left : {page, std::string()}) {
        restoreGame();
        writeFileBytes(lockFile, {left.begin(), left.end()});
        fs::last_write_time(lockFile, fs::file_time_type::clock::now() - std::chrono::minutes(2));
        const ProgramResult next = runProgram(importRun("edit/S042P3.png"));
        EXPECT_EQ(next.exitStatus, 0) << next.standardError;
        EXPECT_THAT(next.standardError, Not(HasSubstr("waiting")));
        EXPECT_THAT(hiddenNames("game"), IsEmpty());
    }
}

TEST_F(GameFolderRaces, AnImportThatCanHaveNeitherLockIsRefusedInOneLine) {
    // An ordinary user may read the folder but make nothing in it: as root
    // the import runs as one; run by one, the folder is made one its owner
    // may not write.
    const bool root = geteuid() == 0;
    fs::permissions(scratch.path, fs::perms::all);
    const fs::perms readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    ProgramRun run = withoutFolderLocks(importRun("edit/S042P3.png"));
    // Copies it can reach, wherever the build lies.
    const ProgramsForAnyUser programs;
    run.program = programs.folder / "mok2dump";
    for (auto& [name, value] : run.setEnvironment) {
        if (name == "LD_PRELOAD") {
            fs::copy_file(value, programs.folder / fs::path(value).filename());
            value = (programs.folder / fs::path(value).filename()).string();
        }
    }
    if (root) {
        run.user = ordinaryUserId;
    } else {
        fs::permissions(gameFolder, readable);
    }
    const ProgramResult result = runProgram(run);
    fs::permissions(gameFolder, readable | fs::perms::owner_write);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "mok2dump: game: the folder cannot be locked (No locks available), nor "
              "game/.mok2dump-import.lock made (Permission denied); nothing was written\n");
    EXPECT_THAT(differences(snapshot("pristine"), snapshot("game")), IsEmpty());
}

// The import pauses as it makes its first temporary, after its check of the
// data; another program then changes the archive.
TEST_F(GameFolderRaces, AGameFileChangedAfterTheChecksIsNeverOverwritten) {
    const struct {
        const char* how;
        std::function<void()> change;
    } cases[] = {
        {"replaced by a rename",
         [] {
             fs::copy_file("both/Sprites.sqz", "game/new.sqz");
             fs::rename("game/new.sqz", "game/Sprites.sqz");
         }},
        {"written in place", [] { writeFileBytes("game/Sprites.sqz", readFileBytes("both/Sprites.sqz")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        restoreGame();
        fs::remove_all("pause");
        ProgramRun run = importRun("edit/S042P3.png");
        const PausePoint pause = pauseWhenOpening(run, ".import-", "pause");
        const pid_t import = startInBackground(run, "import.log");
        ASSERT_TRUE(waitUntilPaused(pause));
        c.change();
        // As the folder is once the paused import, and its lock file, are gone.
        FolderSnapshot changed = snapshot("game");
        changed.erase(std::string(lockFileName));
        letGo(pause);
        EXPECT_EQ(waitFor(import), 1);
        EXPECT_EQ(textOf("import.log"),
                  "mok2dump: game/Sprites.sqz: changed since the import read it; nothing was "
                  "written; run the import again\n");
        EXPECT_TRUE(snapshot("game") == changed) << "the change was overwritten";
        EXPECT_THAT(hiddenNames("game"), IsEmpty());
    }
}

// An export pauses as it opens its last file, long after every name was
// checked; meanwhile an import replaces the archive, and a link or a game
// file turns up at that name.
TEST_F(GameFolderRaces, AnOutputNameChangedDuringAnExportIsNeverWrittenThrough) {
    const auto replaceArchive = [] {
        fs::copy_file("both/Sprites.sqz", "game/new.sqz");
        fs::rename("game/new.sqz", "game/Sprites.sqz");
    };
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a link to the archive an import just put in place",
         [&] {
             replaceArchive();
             fs::create_symlink("../game/Sprites.sqz", "out/S459P9.png");
         }},
        {"a hard link to it",
         [&] {
             replaceArchive();
             fs::create_hard_link("game/Sprites.sqz", "out/S459P9.png");
         }},
        {"a link to a new file in the game folder", [] { fs::create_symlink("../game/evil.png", "out/S459P9.png"); }},
        // Its inode was the game's when the export began: a fresh output, not a game file.
        {"a game file moved out to that name, and copied back",
         [] {
             fs::rename("game/Diet.exe", "out/S459P9.png");
             fs::copy_file("out/S459P9.png", "game/Diet.exe");
         }},
    };
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "clean", "--sprites", "459", "--palette", "9"}).exitStatus, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restoreGame();
        for (const char* old : {"out", "pause"}) fs::remove_all(old);
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.arguments = {"export", "-C", "game", "-o", "out"};
        const PausePoint pause = pauseWhenOpening(run, "S459P9.png", "pause");
        const pid_t exporting = startInBackground(run, "export.log");
        ASSERT_TRUE(waitUntilPaused(pause));
        c.make();
        const FolderSnapshot game = snapshot("game");
        letGo(pause);
        EXPECT_EQ(waitFor(exporting), 0) << textOf("export.log");
        EXPECT_THAT(differences(game, snapshot("game")), IsEmpty());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("out/S459P9.png")));
        EXPECT_TRUE(readFileBytes("out/S459P9.png") == readFileBytes("clean/S459P9.png"));
        EXPECT_THAT(hiddenNames("out"), IsEmpty());
    }
}

// watch --export keeps what is already under a name: a link made meanwhile
// stays a link, and is not written through either.
TEST_F(GameFolderRaces, WatchExportKeepsALinkMadeDuringItsExportAsALink) {
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    run.arguments = {"watch", "-C", "game", "--export", "out"};
    const PausePoint pause = pauseWhenOpening(run, "S459P9.png", "pause");
    const pid_t watching = startInBackground(run, "watch.log");
    ASSERT_GT(watching, 0);
    ASSERT_TRUE(waitUntilPaused(pause));
    fs::copy_file("both/Sprites.sqz", "game/new.sqz");
    fs::rename("game/new.sqz", "game/Sprites.sqz");
    fs::create_symlink("../game/Sprites.sqz", "out/S459P9.png");
    const FolderSnapshot game = snapshot("game");
    letGo(pause);
    waitUntil([] { return textOf("watch.log").find("watching") != std::string::npos; }, std::chrono::seconds(60));
    signalProcess(watching, SIGINT);
    EXPECT_EQ(waitFor(watching), 0) << textOf("watch.log");
    EXPECT_THAT(differences(game, snapshot("game")), IsEmpty());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("out/S459P9.png")));
    EXPECT_THAT(hiddenNames("out"), IsEmpty());
    // Every other file whole: none empty.
    for (const fs::directory_entry& entry : fs::directory_iterator("out")) {
        EXPECT_TRUE(entry.is_symlink() || entry.file_size() > 0) << entry.path();
    }
}

}  // namespace
