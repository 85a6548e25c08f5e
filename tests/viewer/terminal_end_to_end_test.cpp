// The real executable in a terminal without a window: the status line, the
// keys typed while the decompressor runs, Ctrl+Z then fg, Ctrl+C and Ctrl+\.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/sprite_file_name.h"
#include "sprites/catalogue.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/signal_process.h"
#include "support/terminal_session.h"
#include "support/test_data.h"
#include "support/test_decompressor.h"

namespace fs = std::filesystem;

namespace {

// Copies its third argument to the file named by the first, less the -O in front. The word it
// prints gives a test something to look for in the output.
constexpr const char* copyingDecompressor = "#!/bin/sh\necho unpacking\ncp \"$3\" \"${1#-O}\"\n";
// Unpacks only once the test has typed its keys and made the file "go".
constexpr const char* waitingDecompressor =
    "#!/bin/sh\necho unpacking\nwhile [ ! -e go ]; do sleep 0.02; done\ncp \"$3\" \"${1#-O}\"\n";

// Asks before it unpacks, as a user's interpreter or decompressor may.
constexpr const char* askingDecompressor =
    "#!/bin/sh\nprintf 'Unpack? '\nread answer\necho \"$answer\" > answer\ncp \"$3\" \"${1#-O}\"\n";

// The three bytes a terminal sends for the Right arrow. They begin with the same byte as the Esc
// key below, so the viewer has to tell the two apart.
constexpr const char* right = "\x1b[C";
constexpr const char* esc = "\x1b";

// What the status line says of the sprite on show.
std::string statusOf(int sprite, int palette, const std::string& message = "") {
    // The size is looked up in the catalogue, so a test names only the sprite and palette: sprite
    // 0 in palette 0 gives "Sprite 0  40x36  Palette 0", and a message follows after two more
    // spaces.
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const SpriteEntry& entry = catalogue[sprite];
    std::string line = "Sprite " + std::to_string(sprite) + "  " + std::to_string(entry.width) + "x" +
                       std::to_string(entry.height) + "  Palette " + std::to_string(palette);
    return message.empty() ? line : line + "  " + message;
}

// Runs the real viewer as a job on a terminal of its own, in a scratch folder with the packed
// sprites, the palettes and a decompressor script. What the viewer prints gathers in
// session.output, so a test that waits for a text shown before must search from a position it
// noted earlier.
class TerminalEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { makeGameFolder(copyingDecompressor); }
    void TearDown() override {
        // The session goes first, as its viewer works in the scratch folder.
        closeTerminalSession(session);
        leaveScratchDir(scratch);
    }
    // This overwrites scratch, so a test that wants another decompressor must leave the folder
    // made by SetUp before calling it again.
    void makeGameFolder(const char* decompressor) {
        scratch = enterScratchDir();
        writeTestDecompressor(decompressor);
        writeFileBytes("Sprites.sqz", patternSpriteData());
        writeFileBytes("Mok2.pal", patternPaletteFile());
    }
    // Does not wait for anything: tests whose decompressor holds the viewer up have no status line
    // to wait for yet. A hundred columns hold the longest line with its dump message.
    void startViewer(int columns = 100) {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.workingDir = scratch.path;
        session = startInTerminal(run, columns);
    }
    // Starts the viewer and waits until its command loop shows the first sprite.
    void startViewerAndWait() {
        startViewer();
        // A failed ASSERT returns from this helper only; the calling test goes on to its next
        // step.
        ASSERT_TRUE(waitForStatus(session, statusOf(0, 0))) << session.output;
    }
    void quitWithEsc() {
        typeOnTerminal(session, esc);
        EXPECT_EQ(waitForJob(session), "exited 0") << session.output;
        // An ordinary end takes the unpacked file away, whereas an end by a signal from the
        // command loop leaves it, as the last test expects.
        EXPECT_FALSE(fs::exists("Sprites.m2"));
    }
    ScratchDir scratch;
    TerminalSession session;
};

TEST_F(TerminalEndToEnd, TheStatusLineSaysWhatTheScreenShows) {
    startViewerAndWait();
    const std::string dumped = "Sprite dumped in S001P3.bmp.";
    const std::pair<std::string, std::string> steps[] = {
        {right, statusOf(1, 0)},
        {"3", statusOf(1, 3)},
        {"d", statusOf(1, 3, dumped)},
        {"7", statusOf(1, 7, dumped)},  // the report stays through a palette change
        {right, statusOf(2, 7)},        // and goes with the next sprite
        {"\x1b[F", statusOf(lastSpriteIndex, 7)},
    };
    for (const auto& [keys, status] : steps) {
        typeOnTerminal(session, keys);
        EXPECT_TRUE(waitForStatus(session, status))
            << "after " << keys.substr(keys[0] == '\x1b') << ": " << lastStatusLine(session.output);
    }
    const std::string sinceFirstStatus = session.output.substr(session.output.find("\x1b[K"));
    EXPECT_EQ(sinceFirstStatus.find('\n'), std::string::npos) << "one line, rewritten in place";
    quitWithEsc();
    readUntilQuiet(session, 100);
    EXPECT_TRUE(session.output.ends_with(statusOf(lastSpriteIndex, 7) + "\x1b[K\r\n"))
        << "the line is ended, so what comes next starts below it";
}

// Shortened to what changed last rather than wrapped, or cut where it began.
TEST_F(TerminalEndToEnd, InANarrowTerminalTheStatusLineIsShortenedRatherThanWrapped) {
    startViewer(20);
    // The full line would take 26 characters; without the size it takes 19 and fits in 20 columns.
    ASSERT_TRUE(waitForStatus(session, "Sprite 0  Palette 0")) << lastStatusLine(session.output);
    typeOnTerminal(session, "d");
    EXPECT_TRUE(waitForStatus(session, "Dumped S000P0.bmp")) << lastStatusLine(session.output);
    quitWithEsc();
}

TEST_F(TerminalEndToEnd, TheExportShowsItsProgress) {
    startViewerAndWait();
    typeOnTerminal(session, "a");
    ASSERT_TRUE(waitForOutput(session, "4600/4600")) << lastStatusLine(session.output);
    ASSERT_TRUE(waitForStatus(session, statusOf(0, 0))) << "the sprite on show again afterwards";

    // Each progress report names the file just written and how many are.
    constexpr std::string_view reportStart = "Exporting S";
    int reports = 0, lastCount = 0;
    for (std::size_t at = 0; (at = session.output.find(reportStart, at)) != std::string::npos; ++at) {
        // A report runs up to the escape byte of the sequence that clears the rest of the line.
        const std::string report = session.output.substr(at, session.output.find('\x1b', at) - at);
        int sprite = -1, palette = -1, count = -1, total = -1;
        ASSERT_EQ(std::sscanf(report.c_str(), "Exporting S%3dP%1d.bmp %d/%d", &sprite, &palette, &count, &total), 4)
            << report;
        // sscanf accepts unpadded numbers and ignores what follows the last one, so the report is
        // built again from the parsed values and compared whole.
        char expected[64];
        std::snprintf(expected, sizeof expected, "Exporting S%03dP%d.bmp %d/4600", sprite, palette, count);
        EXPECT_EQ(report, expected);
        // Ten palettes are written for one sprite before the next: S012P3 is file 12 * 10 + 3 + 1
        // = 124, and S459P9 is file 4600.
        EXPECT_EQ(count, sprite * 10 + palette + 1) << report;
        // Reports may skip files, so the count has to grow but not by one each time. Only the
        // first and the last report are required by name.
        EXPECT_GT(count, lastCount) << report;
        lastCount = count;
        ++reports;
    }
    EXPECT_GE(reports, 2);
    EXPECT_NE(session.output.find("Exporting S000P0.bmp 1/4600"), std::string::npos);
    EXPECT_EQ(lastCount, 4600);
    quitWithEsc();
}

TEST_F(TerminalEndToEnd, AFatalReportStartsBelowTheStatusLine) {
    // A file of the dump's name that nobody may write to is what turns the d key into a fatal
    // report.
    std::ofstream("S000P0.bmp") << "kept";
    fs::permissions("S000P0.bmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    startViewerAndWait();
    typeOnTerminal(session, "d");
    ASSERT_TRUE(waitForOutput(session, "Hit any key to return to system")) << session.output;
    EXPECT_NE(session.output.find(statusOf(0, 0) + "\x1b[K\r\nPath/File access error"), std::string::npos)
        << session.output;
    // Keys typed in the first moments after the prompt are dropped: type until one counts.
    std::string ended;
    // waitForJob gives an empty string while the viewer still runs, which keeps the loop typing; a
    // hundred tries bound it.
    for (int tries = 0; tries < 100 && ended.empty(); ++tries) {
        typeOnTerminal(session, "x");
        ended = waitForJob(session, 100);
    }
    EXPECT_EQ(ended, "exited 1");
    EXPECT_EQ(describeModes(terminalModes(session)), "echo, lines");
    const std::string afterPrompt = session.output.substr(session.output.find("Hit any key to return to system"));
    EXPECT_EQ(afterPrompt.find("Sprite 0"), std::string::npos) << "the line stays ended: " << afterPrompt;
}

// Every text the status line was given, in order.
std::vector<std::string> statusLinesShown(std::string_view output) {
    std::vector<std::string> lines;
    for (std::size_t at = output.find('\r'); at != std::string_view::npos; at = output.find('\r', at + 1)) {
        const std::size_t end = output.find("\x1b[K", at);
        // Another carriage return before the clearing sequence means that this one did not begin a
        // status line, as with the line end after "unpacking". When no further return is found,
        // npos is larger than any position, so the last line still counts.
        if (end != std::string_view::npos && output.find('\r', at + 1) > end) {
            lines.emplace_back(output.substr(at + 1, end - at - 1));
        }
    }
    return lines;
}

TEST_F(TerminalEndToEnd, TheStatusLineNeverShowsWhatTheScreenDoesNot) {
    startViewerAndWait();
    typeOnTerminal(session, "a");
    ASSERT_TRUE(waitForOutput(session, "4600/4600")) << lastStatusLine(session.output);
    ASSERT_TRUE(waitForStatus(session, statusOf(0, 0))) << lastStatusLine(session.output);
    quitWithEsc();
    // Before the first sprite no size; while the export runs only its
    // progress; after it the screen as it was put back.
    for (const std::string& line : statusLinesShown(session.output)) {
        EXPECT_TRUE(line == statusOf(0, 0) || line.starts_with("Exporting S")) << line;
    }
}

TEST_F(TerminalEndToEnd, AResizedTerminalGetsTheLineWholeAtItsNewWidth) {
    startViewerAndWait();
    // The line keeps the last column free, so one column holds none of it.
    const std::pair<int, std::string> widths[] = {
        {20, "Sprite 0  Palette 0"}, {5, "S0 4"}, {2, "S"}, {1, ""}, {100, statusOf(0, 0)}};
    for (const auto& [columns, fitted] : widths) {
        const std::size_t before = session.output.size();
        resizeTerminal(session, columns);
        EXPECT_TRUE(waitForOutput(session, "\r" + fitted + "\x1b[K", before)) << columns << " columns";
    }
    quitWithEsc();
}

TEST_F(TerminalEndToEnd, ADumbTerminalGetsPlainCarriageReturns) {
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    run.workingDir = scratch.path;
    // A dumb terminal has no sequence for clearing the rest of a line, so old text can only be
    // covered with blanks.
    run.setEnvironment = {{"TERM", "dumb"}};
    session = startInTerminal(run);
    ASSERT_TRUE(waitForOutput(session, "\r" + statusOf(0, 0))) << session.output;
    typeOnTerminal(session, "d");
    const std::string dumped = statusOf(0, 0, "Sprite dumped in S000P0.bmp.");
    ASSERT_TRUE(waitForOutput(session, "\r" + dumped)) << session.output;
    typeOnTerminal(session, right);
    // Blanks over what the longer line said before.
    const std::string shorter = statusOf(1, 0);
    // The line with the dump message is 26 + 2 + 28 = 56 characters long, and the new one must be
    // filled up to that length.
    EXPECT_TRUE(waitForOutput(session, "\r" + shorter + std::string(dumped.size() - shorter.size(), ' ')))
        << session.output;
    typeOnTerminal(session, esc);
    EXPECT_EQ(waitForJob(session), "exited 0") << session.output;
    readUntilQuiet(session, 100);
    // Covers the whole session, from the first line to the exit.
    EXPECT_EQ(session.output.find('\x1b'), std::string::npos) << session.output;
}

TEST_F(TerminalEndToEnd, InTheBackgroundTheViewerLeavesTheTerminalAlone) {
    startViewerAndWait();
    typeOnTerminal(session, "\x1a");
    ASSERT_EQ(waitForJob(session), "stopped");
    readUntilQuiet(session, 100);
    const std::size_t stoppedAt = session.output.size();
    continueJobInBackground(session);
    readUntilQuiet(session, 500);
    EXPECT_EQ(session.output.substr(stoppedAt), "") << "nothing over the shell's prompt";
    // Stopped again and brought to the foreground, the line comes back.
    signalProcess(session.job, SIGSTOP);
    ASSERT_EQ(waitForJob(session), "stopped");
    continueJob(session);
    EXPECT_TRUE(waitForOutput(session, statusOf(0, 0) + "\x1b[K", stoppedAt));
    quitWithEsc();
}

TEST_F(TerminalEndToEnd, NothingOfTheStatusLineGoesToAPipeOrAFile) {
    const ProgramResult piped = runViewerIn(scratch.path, std::string(right) + "3d" + esc);
    EXPECT_EQ(piped.exitStatus, 0) << piped.standardError;
    EXPECT_EQ(piped.standardOutput.find("Palette"), std::string::npos) << piped.standardOutput;

    // Keys from the terminal, the screen's text into a file.
    ProgramRun run;
    run.program = "/bin/sh";
    // The viewer's path becomes $0 of the one-line script, and exec puts the viewer in the shell's
    // place, so the job waited for later is the viewer itself.
    run.arguments = {"-c", "exec \"$0\" > screen.txt", builtProgram("mok2dump").string()};
    run.workingDir = scratch.path;
    session = startInTerminal(run);
    typeOnTerminal(session, "d");
    // With no status line to wait for, the dump's file shows that the key was taken. Reading in 50
    // ms steps allows about 30 seconds.
    for (int tries = 0; tries < 600 && !fs::exists("S000P0.bmp"); ++tries) {
        readUntilQuiet(session, 50);
    }
    ASSERT_TRUE(fs::exists("S000P0.bmp")) << session.output;
    quitWithEsc();
    std::ifstream file("screen.txt");
    const std::string screen{std::istreambuf_iterator<char>(file), {}};
    // The decompressor's own output follows the viewer's into the file, which shows that the file
    // did receive the screen's text.
    EXPECT_NE(screen.find("unpacking"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Palette"), std::string::npos) << screen;
    EXPECT_EQ(session.output.find("Palette"), std::string::npos) << session.output;
}

TEST_F(TerminalEndToEnd, KeysTypedWhileTheDecompressorRunsReachTheViewerInOrder) {
    leaveScratchDir(scratch);
    makeGameFolder(waitingDecompressor);
    startViewer();
    // The script prints a bare newline; the terminal adds the carriage return.
    ASSERT_TRUE(waitForOutput(session, "unpacking\r\n")) << session.output;
    // Palette 5, the next sprite, a dump: what the interpreter leaves unread.
    typeOnTerminal(session, std::string("5") + right + "d");
    EXPECT_EQ(describeModes(terminalModes(session)), "echo, lines") << "lent to the decompressor";
    // Making the file releases the script, and only now, with the keys already typed.
    std::ofstream("go");

    // The name S001P5 comes out only if both the 5 and the Right arrow were taken before the d.
    EXPECT_TRUE(waitForStatus(session, statusOf(1, 5, "Sprite dumped in S001P5.bmp.")))
        << lastStatusLine(session.output);
    EXPECT_EQ(describeModes(terminalModes(session)), "no echo, raw");
    quitWithEsc();
}

// A command interpreter of the user's may ask a question: it has the terminal,
// as the user had it, while the viewer waits for it, and the two act as one
// job of the shell's.
TEST_F(TerminalEndToEnd, TheInterpreterHasTheTerminalWhileTheViewerWaitsForIt) {
    leaveScratchDir(scratch);
    makeGameFolder(askingDecompressor);
    startViewer();
    ASSERT_TRUE(waitForOutput(session, "Unpack? ")) << session.output;
    EXPECT_EQ(describeModes(terminalModes(session)), "echo, lines");
    // Enter sends a carriage return, which a terminal in line mode turns into the newline that
    // ends the script's read.
    typeOnTerminal(session, "yes\r");
    EXPECT_TRUE(waitForStatus(session, statusOf(0, 0))) << session.output;
    EXPECT_EQ(readFileBytes("answer"), (std::vector<std::uint8_t>{'y', 'e', 's', '\n'}));
    EXPECT_EQ(describeModes(terminalModes(session)), "no echo, raw");
    quitWithEsc();
}

TEST_F(TerminalEndToEnd, CtrlZAndCtrlCWhileTheInterpreterAsksActOnBoth) {
    leaveScratchDir(scratch);
    makeGameFolder(askingDecompressor);
    startViewer();
    ASSERT_TRUE(waitForOutput(session, "Unpack? ")) << session.output;
    typeOnTerminal(session, "\x1a");
    ASSERT_EQ(waitForJob(session), "stopped") << session.output;
    EXPECT_EQ(describeModes(terminalModes(session)), "echo, lines");
    // Both have to be woken: were the script still stopped, it would never read the answer and the
    // viewer would wait on without a status line.
    continueJob(session);
    typeOnTerminal(session, "yes\r");
    EXPECT_TRUE(waitForStatus(session, statusOf(0, 0))) << "both went on at fg: " << session.output;
    quitWithEsc();

    // The first viewer has ended, so Ctrl+C needs a new session and folder, taken down in the same
    // order as in TearDown.
    closeTerminalSession(session);
    leaveScratchDir(scratch);
    makeGameFolder(askingDecompressor);
    startViewer();
    ASSERT_TRUE(waitForOutput(session, "Unpack? ")) << session.output;
    typeOnTerminal(session, "\x03");
    EXPECT_EQ(waitForJob(session), "killed " + std::to_string(SIGINT));
    EXPECT_EQ(describeModes(terminalModes(session)), "echo, lines");
    // The script makes both files only after its question is answered, so either one would mean
    // that it outlived the Ctrl+C.
    EXPECT_FALSE(fs::exists("Sprites.m2"));
    EXPECT_FALSE(fs::exists("answer"));
}

// Over ssh or a serial line the bytes of one key can come far apart: once
// "ESC [" has come, what follows finishes the sequence however late it is.
TEST_F(TerminalEndToEnd, AnEscapeSequenceSplitByAPauseIsStillOneKey) {
    startViewerAndWait();
    int sprite = 0;
    // Each round splits a Right arrow after "ESC [" and an Up arrow after "ESC O". Only Right
    // moves on, so after three rounds sprite 3 is on show and the dump is S003P0.bmp.
    for (const int gapMs : {70, 200, 1000}) {
        typeOnTerminal(session, "\x1b[");
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        typeOnTerminal(session, "C");
        ++sprite;
        EXPECT_TRUE(waitForStatus(session, statusOf(sprite, 0))) << gapMs << " ms: the Right arrow";
        // Up does nothing here; its final byte alone would be A, the export of everything.
        typeOnTerminal(session, "\x1bO");
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        typeOnTerminal(session, "A");
    }
    typeOnTerminal(session, "d");
    const std::string dumped = makeDumpFileName(0, static_cast<std::int16_t>(sprite));
    EXPECT_TRUE(waitForStatus(session, statusOf(sprite, 0, "Sprite dumped in " + dumped + ".")))
        << lastStatusLine(session.output);
    // An export would have left many more files, so the one dump has to be the whole list.
    std::vector<std::string> dumps;
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.path().extension() == ".bmp") dumps.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(dumps, std::vector<std::string>{dumped}) << "no A was taken from an Up arrow";
    quitWithEsc();
}

TEST_F(TerminalEndToEnd, CtrlZStopsWithTheTerminalPutBackAndFgTakesItRawAgain) {
    startViewerAndWait();
    // The second round shows that stopping works again after a return to the foreground. Round 1
    // goes from sprite 0 to 1, round 2 from 1 to 2.
    for (int round = 1; round <= 2; ++round) {
        typeOnTerminal(session, "\x1a");
        ASSERT_EQ(waitForJob(session), "stopped") << "round " << round;
        EXPECT_EQ(describeModes(terminalModes(session)), "echo, lines") << "round " << round;
        readUntilQuiet(session, 100);
        EXPECT_TRUE(session.output.ends_with("\x1b[K\r\n")) << "the status line is ended for the shell";
        // The same status text was printed before the stop, so the search must begin after it.
        const std::size_t stoppedAt = session.output.size();
        continueJob(session);
        // The status line comes back on a line of its own, and keys act at once.
        EXPECT_TRUE(waitForOutput(session, statusOf(round - 1, 0) + "\x1b[K", stoppedAt)) << "round " << round;
        typeOnTerminal(session, right);
        EXPECT_TRUE(waitForStatus(session, statusOf(round, 0))) << "round " << round;
        EXPECT_EQ(describeModes(terminalModes(session)), "no echo, raw") << "round " << round;
    }
    quitWithEsc();
}

TEST_F(TerminalEndToEnd, CtrlCAndCtrlBackslashEndByTheSignalWithTheTerminalRestored) {
    // The bytes the keyboard sends for Ctrl+C and Ctrl+\. The job must be seen to die of the
    // signal itself, not to exit with a status of its own.
    const std::pair<const char*, int> cases[] = {{"\x03", SIGINT}, {"\x1c", SIGQUIT}};
    for (const auto& [key, signal] : cases) {
        startViewerAndWait();
        typeOnTerminal(session, key);
        EXPECT_EQ(waitForJob(session), "killed " + std::to_string(signal));
        EXPECT_EQ(describeModes(terminalModes(session)), "echo, lines") << signal;
        EXPECT_TRUE(fs::exists("Sprites.m2")) << signal;
        readUntilQuiet(session, 100);
        EXPECT_TRUE(session.output.ends_with(statusOf(0, 0) + "\x1b[K\r\n")) << signal;
        closeTerminalSession(session);
        // Removed so that the next case's check speaks of the file its own viewer unpacked.
        fs::remove("Sprites.m2");
    }
}

}  // namespace
