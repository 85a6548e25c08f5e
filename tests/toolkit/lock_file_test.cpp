// The lock file that imports take turns through where the folder cannot be
// locked: what is stale and taken over (and only that removed), what is
// waited for and named, a signal that ends its holder, a takeover that a live
// holder and a newcomer meet half-way, and many imports at once over a stale
// one. Every test checks every game file's bytes after.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/lock_holder.h"
#include "support/signal_process.h"
#include "support/wait_until.h"
#include "toolkit/folder_safety_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

const std::string noLocks = std::to_string(ENOLCK);
const fs::path lockFile = "game/.mok2dump-import.lock";

void writeText(const fs::path& path, const std::string& text) { writeFileBytes(path, {text.begin(), text.end()}); }

// Modification time set back, links not followed: as a lock left long ago.
void ageBy(const fs::path& path, int seconds) {
    struct stat status {};
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    const timespec times[2] = {{status.st_mtim.tv_sec - seconds, 0}, {status.st_mtim.tv_sec - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

pid_t endedPid() {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitFor(ended);
    return ended;
}

class LockFile : public GameFolderSafety {
protected:
    void SetUp() override {
        GameFolderSafety::SetUp();
        makePristineAndBoth();
        writeText("outside.txt", "not the game's\n");
    }
    static void restoreGame() {
        fs::remove_all("game");
        fs::copy("pristine", "game", fs::copy_options::recursive);
    }
    static ProgramRun withoutFolderLocks(ProgramRun run) {
        preloadRacePoints(run, {{"MOK2_TEST_FLOCK_ERRNO", noLocks}});
        return run;
    }
    // The first edit imported, the lock gone, nothing else left, and the
    // file outside the folder untouched.
    static void expectFirstEditOnly(const std::string& what) {
        // A lock left (a FIFO above all) would hold up the snapshot.
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile))) << what << ": the lock is left";
        fs::remove_all(lockFile);
        const std::vector<std::uint8_t> data = unpacked("game/Sprites.sqz");
        EXPECT_TRUE(blockOf(data, firstSprite) == blockOf(unpacked("both/Sprites.sqz"), firstSprite) &&
                    blockOf(data, secondSprite) == blockOf(unpacked("pristine/Sprites.sqz"), secondSprite))
            << what << ": the edit is in, and only it";
        FolderSnapshot expected = snapshot("pristine");
        expected["Sprites.sqz.orig"] = expected["Sprites.sqz"];
        FolderSnapshot now = snapshot("game");
        now["Sprites.sqz"] = expected["Sprites.sqz"];
        EXPECT_THAT(differences(expected, now), IsEmpty()) << what;
        EXPECT_THAT(hiddenNames("game"), IsEmpty()) << what;
        EXPECT_EQ(textOf("outside.txt"), "not the game's\n") << what;
    }
};

// Each was left by an import killed at some point, by pid reuse, a restart,
// an older version or another program: none of it may hold the folder for
// ever, and taking it over removes the name alone.
TEST_F(LockFile, AStaleOrBrokenLockFileIsTakenOverAndOnlyItIsRemoved) {
    const std::string live = thisTestsLockLine();
    const struct {
        const char* what;
        std::function<void()> make;
        bool justMade;  // waited for while it may still be being written
    } cases[] = {
        {"an ended import's", [] { writeText(lockFile, lockHolderLine(endedPid(), thisMachine(), thisBoot(), 1)); },
         false},
        {"a pid reused by a live process",
         [&] { writeText(lockFile, lockHolderLine(getpid(), thisMachine(), thisBoot(), startTimeOf(getpid()) + 1)); },
         false},
        {"an earlier boot's",
         [] {
             writeText(lockFile, lockHolderLine(getpid(), thisMachine(), "00000000-0000-0000-0000-000000000000",
                                                startTimeOf(getpid())));
         },
         false},
        {"empty, as an import killed between making and writing it", [] { writeText(lockFile, ""); }, false},
        {"empty and just made", [] { writeText(lockFile, ""); }, true},
        {"no final newline", [&] { writeText(lockFile, live.substr(0, live.size() - 1)); }, false},
        {"the older form, PID HOST", [] { writeText(lockFile, std::to_string(getpid()) + " " + thisMachine() + "\n"); },
         false},
        {"garbage", [] { writeText(lockFile, "\x1b[2J\xff\xfe not a lock\n"); }, false},
        {"10 MB", [] { writeText(lockFile, std::string(10'000'000, '7')); }, false},
        {"a link out of the folder", [] { fs::create_symlink("../outside.txt", lockFile); }, false},
        {"a link onto a game file", [] { fs::create_symlink("Mok2.pal", lockFile); }, false},
        {"a FIFO", [] { ASSERT_EQ(mkfifo(lockFile.c_str(), 0644), 0); }, false},
        {"an empty folder", [] { fs::create_directory(lockFile); }, false},
    };
    for (const auto& lock : cases) {
        restoreGame();
        lock.make();
        if (!lock.justMade) ageBy(lockFile, 10);
        ProgramRun run = withoutFolderLocks(importRun("edit/S042P3.png"));
        run.deadlineSeconds = 60;
        const ProgramResult result = runProgram(run);
        EXPECT_EQ(result.exitStatus, 0) << lock.what << ": " << result.standardError;
        if (lock.justMade) {
            EXPECT_THAT(result.standardError,
                        HasSubstr("game: waiting for a lock file being written, which holds " + lockFile.string()))
                << lock.what;
        } else {
            EXPECT_THAT(result.standardError, Not(HasSubstr("waiting"))) << lock.what;
        }
        expectFirstEditOnly(lock.what);
    }
}

// A folder with something in it is not the lock's to remove: refused, named.
TEST_F(LockFile, AFolderWithFilesAtTheLocksNameIsRefusedInOneLine) {
    fs::create_directories(lockFile / "kept");
    ageBy(lockFile, 10);
    const ProgramResult result = runProgram(withoutFolderLocks(importRun("edit/S042P3.png")));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "mok2dump: game: the folder cannot be locked (No locks available), nor "
              "game/.mok2dump-import.lock made (Directory not empty); nothing was written\n");
    EXPECT_THAT(differences(snapshot("pristine"), snapshot("game")), IsEmpty());
    EXPECT_TRUE(fs::is_directory(lockFile / "kept"));
}

// A live holder on this machine, or any on another, is waited for and named;
// for another machine's, the line says how to clear it.
TEST_F(LockFile, ALiveHolderIsWaitedForAndNamed) {
    const struct {
        const char* what;
        std::string line;
        std::string said;
    } holders[] = {
        {"this test", thisTestsLockLine(),
         "(pid " + std::to_string(getpid()) + "), which holds game/.mok2dump-import.lock\n"},
        {"another machine", lockHolderLine(1234, "elsewhere", "some-boot", 99),
         "game: waiting for pid 1234 on elsewhere, which holds game/.mok2dump-import.lock; if nothing of this "
         "toolkit runs there, remove game/.mok2dump-import.lock\n"},
    };
    for (const auto& holder : holders) {
        restoreGame();
        writeText(lockFile, holder.line);
        ageBy(lockFile, 3600);
        const pid_t waiting = startInBackground(withoutFolderLocks(importRun("edit/S042P3.png")), "import.log");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (textOf("import.log").find("waiting") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_THAT(textOf("import.log"), HasSubstr(holder.said)) << holder.what;
        FolderSnapshot held = snapshot("pristine");
        held[".mok2dump-import.lock"] = readFileBytes(lockFile);
        EXPECT_THAT(differences(held, snapshot("game")), IsEmpty()) << holder.what << ": written while held";
        fs::remove(lockFile);
        EXPECT_EQ(waitFor(waiting), 0) << textOf("import.log");
        expectFirstEditOnly(holder.what);
    }
}

// Whichever signal ends an import that holds the lock file, the file goes
// with it, and the game files are as they were.
TEST_F(LockFile, EveryEndingSignalRemovesTheLockFile) {
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(strsignal(signalNumber));
        restoreGame();
        fs::remove_all("pause");
        ProgramRun run = importRun("edit/S042P3.png");
        // Held while it reads the picture, before it writes anything.
        const PausePoint pause = pauseWhenOpening(run, "S042P3.png", "pause");
        run.setEnvironment.emplace_back("MOK2_TEST_FLOCK_ERRNO", noLocks);
        const pid_t importing = startInBackground(run, "import.log");
        ASSERT_TRUE(waitUntilPaused(pause)) << textOf("import.log");
        EXPECT_TRUE(fs::exists(lockFile)) << "paused while it holds the lock";
        ASSERT_TRUE(signalProcess(importing, signalNumber));
        letGo(pause);
        EXPECT_EQ(waitFor(importing), -1) << textOf("import.log");
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile)));
        EXPECT_THAT(differences(snapshot("pristine"), snapshot("game")), IsEmpty());
        EXPECT_THAT(hiddenNames("game"), IsEmpty());
    }
}

// A takeover of a stale lock acts on that lock alone, never on one a live
// holder has put at the name since it was judged, and never frees the name
// for a newcomer meanwhile. The import taking over is paused after it judged
// the lock stale, while this test takes the lock (as an import that took it
// over first would), and again after the takeover's first step, while a
// newcomer tries: the newcomer waits for this test.
TEST_F(LockFile, ATakeoverNeverLetsANewcomerShareTheLockWithItsHolder) {
    writeText(lockFile, lockHolderLine(endedPid(), thisMachine(), thisBoot(), 1));
    ProgramRun takingOver = withoutFolderLocks(importRun("edit/S100P3.png"));
    const NamingPause takeover = pauseAroundNaming(takingOver, ".mok2dump-import.lock.", "takeover");
    const pid_t slow = startInBackground(takingOver, "takeover.log");
    ASSERT_TRUE(waitUntilPaused(takeover.before)) << textOf("takeover.log");
    writeText("held.lock", thisTestsLockLine());
    fs::rename("held.lock", lockFile);
    letGo(takeover.before);
    ASSERT_TRUE(waitUntilPaused(takeover.after)) << textOf("takeover.log");

    const pid_t newcomer = startInBackground(withoutFolderLocks(importRun("edit/S042P3.png")), "newcomer.log");
    waitUntil(
        [] {
            return textOf("newcomer.log").find("waiting") != std::string::npos || fs::exists("game/Sprites.sqz.orig");
        },
        std::chrono::seconds(60));
    EXPECT_THAT(textOf("newcomer.log"),
                HasSubstr("(pid " + std::to_string(getpid()) + "), which holds game/.mok2dump-import.lock\n"));
    // The game's files and history as they were; beside the lock only the takeover's own files.
    FolderSnapshot now = snapshot("game");
    std::erase_if(now, [](const auto& entry) { return entry.first.starts_with(".mok2dump-import.lock."); });
    FolderSnapshot held = snapshot("pristine");
    held[".mok2dump-import.lock"] = readFileBytes(lockFile);
    EXPECT_THAT(differences(held, now), IsEmpty()) << "written while this test held the lock";
    EXPECT_EQ(textOf(lockFile), thisTestsLockLine()) << "the holder's lock is still at its name";

    letGo(takeover.after);
    // Its takeover done, the import waits for this test too, whose lock it left.
    EXPECT_TRUE(
        waitUntil([] { return textOf("takeover.log").find("(pid " + std::to_string(getpid())) != std::string::npos; },
                  std::chrono::seconds(60)))
        << textOf("takeover.log");
    EXPECT_EQ(textOf(lockFile), thisTestsLockLine());
    fs::remove(lockFile);
    EXPECT_EQ(waitFor(slow), 0) << textOf("takeover.log");
    EXPECT_EQ(waitFor(newcomer), 0) << textOf("newcomer.log");
    const ProgramResult history = toolkit({"history", "-C", "game", "--json"});
    ASSERT_EQ(history.exitStatus, 0) << history.standardError;
    EXPECT_EQ(nlohmann::json::parse(history.standardOutput)["steps"].size(), std::size_t(2));
    const std::vector<std::uint8_t> data = unpacked("game/Sprites.sqz");
    EXPECT_TRUE(blockOf(data, firstSprite) == blockOf(unpacked("both/Sprites.sqz"), firstSprite) &&
                blockOf(data, secondSprite) == blockOf(unpacked("both/Sprites.sqz"), secondSprite))
        << "both edits are in";
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile)));
    EXPECT_THAT(hiddenNames("game"), IsEmpty());
    EXPECT_EQ(textOf("outside.txt"), "not the game's\n");
}

// Many imports at once over a stale lock: each takes its turn alone, so the
// history has a step for every import and undo goes back through each whole.
TEST_F(LockFile, ManyImportsAtOnceOverAStaleLockEachTakeTheirTurnAlone) {
    constexpr int imports = 8;
    // Each a different pixel of sprite 42 changed, in a folder of its own.
    for (int edit = 0; edit < imports; ++edit) {
        const std::string folder = "edit" + std::to_string(edit);
        fs::create_directory(folder);
        const std::string pixel = "(" + std::to_string(edit) + ", 1)";
        const ProgramResult edited =
            python("from PIL import Image\nim = Image.open('edit/S042P3.png')\nim.putpixel(" + pixel +
                   ", (im.getpixel(" + pixel + ") + 1) % 16)\nim.save('" + folder + "/S042P3.png')\n");
        ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    }
    writeText(lockFile, lockHolderLine(endedPid(), thisMachine(), thisBoot(), 1));
    std::vector<pid_t> started;
    for (int edit = 0; edit < imports; ++edit) {
        const ProgramRun run = withoutFolderLocks(importRun("edit" + std::to_string(edit) + "/S042P3.png"));
        started.push_back(startInBackground(run, "import-" + std::to_string(edit) + ".log"));
    }
    for (int edit = 0; edit < imports; ++edit) {
        EXPECT_EQ(waitFor(started[std::size_t(edit)]), 0) << textOf("import-" + std::to_string(edit) + ".log");
    }
    const ProgramResult history = toolkit({"history", "-C", "game", "--json"});
    ASSERT_EQ(history.exitStatus, 0) << history.standardError;
    EXPECT_EQ(nlohmann::json::parse(history.standardOutput)["steps"].size(), std::size_t(imports));
    for (int step = 0; step < imports; ++step) {
        const ProgramResult undone = toolkit({"undo", "-C", "game"});
        ASSERT_EQ(undone.exitStatus, 0) << undone.standardError;
    }
    EXPECT_EQ(snapshot("game")["Sprites.sqz"], snapshot("pristine")["Sprites.sqz"]);
    EXPECT_THAT(hiddenNames("game"), IsEmpty());
}

}  // namespace
