// `watch` on a real folder: saves it must not miss (after the kernel drops
// events, made by link()), the folders it must hold on to, and the game
// files it must leave whole whatever happens to the saves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "toolkit/folder_safety_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

constexpr auto lineDeadline = std::chrono::seconds(60);

class Watch : public GameFolderSafety {
protected:
    void SetUp() override {
        GameFolderSafety::SetUp();
        fs::copy("game", "pristine", fs::copy_options::recursive);
        fs::copy("game", "both", fs::copy_options::recursive);
        ASSERT_EQ(runProgram(importRun("edit/S042P3.png", "both")).exitStatus, 0);
        ASSERT_EQ(runProgram(importRun("edit/S100P3.png", "both")).exitStatus, 0);
    }
    void TearDown() override {
        if (watching > 0) {
            kill(watching, SIGKILL);
            waitFor(watching);
        }
        GameFolderSafety::TearDown();
    }
    // watch --export out, in palette 3, once it says it is watching.
    void startWatch(std::vector<std::string> arguments = {"watch", "-C", "game", "--export", "out", "--palette", "3"}) {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.arguments = std::move(arguments);
        watching = startInBackground(run, "watch.log");
        ASSERT_TRUE(waitForLog("watching ")) << textOf("watch.log");
    }
    // Waits for the text in the watch's log; false when it never came.
    static bool waitForLog(const std::string& text, std::size_t times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + lineDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string log = textOf("watch.log");
            std::size_t found = 0;
            for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
            if (found >= times) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Ends the watch by Ctrl+C; its exit status.
    int endWatch() {
        kill(watching, SIGINT);
        const int status = waitFor(watching);
        watching = -1;
        return status;
    }
    static bool hasBothEdits() { return unpacked("game/Sprites.sqz") == unpacked("both/Sprites.sqz"); }
    pid_t watching = -1;
};

TEST_F(Watch, SavesWhoseEventsTheKernelDroppedAreFoundByARescanAndImported) {
    startWatch();
    kill(watching, SIGSTOP);
    // More events than the kernel queues (16,384 by default), then the saves,
    // with old times kept as tar keeps them.
    constexpr int filler = 20000;
    for (int i = 0; i < filler; ++i) std::ofstream("out/note" + std::to_string(i) + ".txt");
    for (const char* name : {"S042P3.png", "S100P3.png"}) {
        fs::copy_file(fs::path("edit") / name, fs::path("out") / name, fs::copy_options::overwrite_existing);
        fs::last_write_time(fs::path("out") / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    }
    kill(watching, SIGCONT);
    EXPECT_TRUE(waitForLog("sprite 100 (S100P3.png)")) << textOf("watch.log");
    EXPECT_THAT(textOf("watch.log"), HasSubstr("the kernel dropped file events (its queue was full); every file "
                                               "looked at again: 2 files changed"));
    EXPECT_EQ(endWatch(), 0);
    EXPECT_TRUE(hasBothEdits()) << textOf("watch.log");
    EXPECT_EQ(readFileBytes("game/Sprites.sqz.orig"), readFileBytes("pristine/Sprites.sqz"));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), readFileBytes("pristine/Mok2.pal"));
    EXPECT_EQ(readFileBytes("game/Diet.exe"), readFileBytes("pristine/Diet.exe"));
}

}  // namespace
