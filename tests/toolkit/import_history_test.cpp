// The history of imports and `undo`: every earlier state comes back byte
// for byte, after imports and after a watch session; an undo takes its turn
// under the folder's lock; the oldest step goes when the history is full;
// a damaged history is named, left alone, and never stops an import.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/signal_process.h"
#include "support/wait_until.h"
#include "toolkit/folder_safety_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Runs imports, palette imports, a watch session and undos on one game folder, and compares the
// game's files with states saved between the steps. gameFiles gives what an undo must restore and
// historyNames the history's own bytes, so a refused or failed command can be shown to have
// touched neither. SetUp adds two palette files that differ in one colour; the edited pictures in
// edit come from the base fixture. Where programs run side by side, a pause or a text in a log
// fixes the order of events.
const fs::path historyFolder = gameFolder / importHistoryName;
constexpr int waitSeconds = 60;

// The game's own files, as undo puts them back: not the kept originals,
// which stay as the first import made them, nor the history.
FolderSnapshot gameFiles() {
    FolderSnapshot files;
    for (const fs::directory_entry& entry : fs::directory_iterator(gameFolder)) {
        const std::string name = entry.path().filename().string();
        // Leaving out every name that starts with a dot also drops hidden temporaries, and the
        // history when a test has made it a plain file. Sprites.sqz is taken, Sprites.sqz.orig is
        // not.
        if (entry.is_regular_file() && !name.ends_with(".orig") && name.front() != '.') {
            files[name] = readFileBytes(entry.path());
        }
    }
    return files;
}

// The history's names and bytes, whatever it is (a folder, a file, a link).
FolderSnapshot historyNames() {
    FolderSnapshot names;
    for (const auto& [name, bytes] : everything(gameFolder)) {
        // The text may stand anywhere in the name, so paths below the history folder match as well
        // as the history itself.
        if (name.find(".mok2dump-history") != std::string::npos) {
            names[name] = bytes;
        }
    }
    return names;
}

bool waitForText(const fs::path& log, const std::string& text) {
    // The log is read afresh at each check, so text the background program adds later is found. An
    // earlier match counts too: callers must wait for words the log cannot hold yet.
    return waitUntil([&] { return textOf(log).find(text) != std::string::npos; }, std::chrono::seconds(waitSeconds));
}

class ImportHistory : public GameFolderSafety {
protected:
    // pal/palette5.gpl, palette 5 as exported, and pal/other5.gpl with its
    // first colour's red changed.
    void SetUp() override {
        GameFolderSafety::SetUp();
        ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pal", "--palette", "5", "--format", "gpl"}).exitStatus, 0);
        std::string text = textOf("pal/palette5.gpl");
        // The search finds the line that ends in # and steps past its newline, which gives the
        // start of the first colour row.
        const std::size_t colours = text.find("\n", text.find("#\n")) + 1;
        // Red fills three characters, so three are replaced and the row keeps its layout. A red of
        // 200 becomes 100 and any other becomes 200, so the two files always differ.
        text.replace(colours, 3, text.compare(colours, 3, "200") == 0 ? "100" : "200");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a command reads it.
        std::ofstream("pal/other5.gpl") << text;
    }

    static void expectGameFiles(const FolderSnapshot& expected, const char* what) {
        const FolderSnapshot now = gameFiles();
        // Compared as a plain truth value, so a failure prints the differences and not every byte
        // of the files.
        EXPECT_TRUE(now == expected) << what << ": " << testing::PrintToString(differences(expected, now));
    }
};

TEST_F(ImportHistory, UndoGoesBackThroughEveryEarlierStateByteForByteAndAnUndoCanBeUndone) {
    // states[n] is the folder after step n, and states[0] the one before any import, so an index
    // is also the number that --to takes.
    std::vector<FolderSnapshot> states{gameFiles()};
    ASSERT_EQ(toolkit({"import", "-C", "game", "edit/S042P3.png"}).exitStatus, 0);
    states.push_back(gameFiles());
    ASSERT_EQ(toolkit({"import-palette", "-C", "game", "--palette", "5", "pal/other5.gpl"}).exitStatus, 0);
    states.push_back(gameFiles());
    // Read once both files have an original kept. The third import and all the undos below must
    // leave these bytes alone.
    FolderSnapshot originals;
    for (const char* kept : {"Sprites.sqz.orig", "Mok2.pal.orig"}) {
        originals[kept] = readFileBytes(gameFolder / kept);
    }
    ASSERT_EQ(toolkit({"import", "-C", "game", "edit/S100P3.png"}).exitStatus, 0);
    states.push_back(gameFiles());
    ASSERT_EQ(fs::directory_entry(historyFolder).is_directory(), true);

    const ProgramResult listed = toolkit({"history", "-C", "game"});
    ASSERT_EQ(listed.exitStatus, 0) << listed.standardError;
    // The expression must match the whole output; only the date and time are left open. Step 3 is
    // the latest, so the last line names step 2.
    EXPECT_THAT(listed.standardOutput,
                testing::MatchesRegex("step  time                 command         changed\n"
                                      "   1  [-0-9]+ [:0-9]+  import          1 sprite \\(1 pixel\\): 42\n"
                                      "   2  [-0-9]+ [:0-9]+  import-palette  1 palette colour\n"
                                      "   3  [-0-9]+ [:0-9]+  import          1 sprite \\(1 pixel\\): 100\n"
                                      "undo goes back to the folder as it was after step 2\n"));
    const ProgramResult json = toolkit({"history", "-C", "game", "--json"});
    ASSERT_EQ(json.exitStatus, 0) << json.standardError;
    const nlohmann::json document = nlohmann::json::parse(json.standardOutput);
    // Ends the test on a wrong count, since indexing a constant JSON array past its end is
    // undefined. The array counts from 0: steps[1] is step 2.
    ASSERT_EQ(document["steps"].size(), 3u);
    EXPECT_EQ(document["steps"][1]["command"], "import-palette");
    EXPECT_EQ(document["steps"][1]["files"], nlohmann::json::parse(R"(["Mok2.pal"])"));
    EXPECT_EQ(document["steps"][2]["files"], nlohmann::json::parse(R"(["Sprites.sqz"])"));
    EXPECT_EQ(document["steps"][2]["changed"], "1 sprite (1 pixel)");
    EXPECT_EQ(document["steps"][2]["sprites"], nlohmann::json::array({100}));
    // A palette import still has a sprite list, an empty one.
    EXPECT_EQ(document["steps"][1]["sprites"], nlohmann::json::array());
    EXPECT_EQ(document["undoTo"], 2);

    // Three plain undos give states 2, 1 and 0. Each is recorded as a step of its own, yet the
    // next goes further back instead of undoing the undo before it.
    for (int state = 2; state >= 0; --state) {
        const ProgramResult undone = toolkit({"undo", "-C", "game"});
        ASSERT_EQ(undone.exitStatus, 0) << undone.standardError;
        expectGameFiles(states[std::size_t(state)], "after an undo");
    }
    const ProgramResult further = toolkit({"undo", "-C", "game"});
    // Having nothing to undo is a failure and adds no step, which the count of nine below depends
    // on.
    EXPECT_EQ(further.exitStatus, 1);
    EXPECT_THAT(further.standardError, HasSubstr("nothing further to undo"));
    expectGameFiles(states[0], "after the undo that had nothing to undo");

    // The undos are steps too: back to after step 3, then one import back from there.
    ASSERT_EQ(toolkit({"undo", "-C", "game", "--to", "3"}).exitStatus, 0);
    expectGameFiles(states[3], "undo --to 3");
    // The folder stood at state 0 just before --to 3, but a plain undo now gives state 2: it
    // follows the position in the history, not the order in which the commands ran.
    ASSERT_EQ(toolkit({"undo", "-C", "game"}).exitStatus, 0);
    expectGameFiles(states[2], "an undo after undo --to 3");
    ASSERT_EQ(toolkit({"undo", "-C", "game", "--to", "1"}).exitStatus, 0);
    expectGameFiles(states[1], "undo --to 1");

    const ProgramResult beyond = toolkit({"undo", "-C", "game", "--to", "99"});
    EXPECT_EQ(beyond.exitStatus, 2);
    // Three imports, the three undos of the loop and the three after it make nine steps. A number
    // outside them gives status 2, where an undo with nothing left to do gives 1.
    EXPECT_THAT(beyond.standardError, HasSubstr("--to 99: the history keeps steps 1 to 9"));
    for (const char* kept : {"Sprites.sqz.orig", "Mok2.pal.orig"}) {
        EXPECT_EQ(readFileBytes(gameFolder / kept), originals.at(kept))
            << kept << " is the state before the first import";
    }
    // One new name in the game folder for all of it, and no temporary.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(gameFolder)) {
        names.push_back(entry.path().filename().string());
    }
    // The list must match exactly, so any stray name fails; order is left open because a directory
    // is read in no fixed order.
    EXPECT_THAT(names, testing::UnorderedElementsAre(".mok2dump-history", "Diet.exe", "Mok2.pal", "Mok2.pal.orig",
                                                     "Sprites.sqz", "Sprites.sqz.orig"));
    EXPECT_THAT(hiddenNames(gameFolder), testing::IsEmpty());
}

TEST_F(ImportHistory, EachImportOfAWatchIsAStepAndUndoPutsBackTheRunningViewersDataFileToo) {
    // Comes before the first state is saved, so that states[0] holds Sprites.m2 as well; the
    // lookups by that name below need it.
    addDataFile();
    std::vector<FolderSnapshot> states{gameFiles()};
    fs::create_directory("live");
    ProgramRun watch;
    watch.program = builtProgram("mok2dump");
    watch.arguments = {"watch", "-C", "game", "live"};
    const pid_t watching = startInBackground(watch, "watch.log");
    // A picture saved before the watch reports itself ready might not be seen as a change.
    ASSERT_TRUE(waitForText("watch.log", "watching ")) << textOf("watch.log");
    for (const char* picture : {"S042P3.png", "S100P3.png"}) {
        // One save, as an editor that renames its temporary over the file makes it.
        fs::copy_file(fs::path("edit") / picture, "live/saving.tmp");
        fs::rename("live/saving.tmp", fs::path("live") / picture);
        // The state is saved only once the log names the picture, or it could catch the folder
        // before the import had finished.
        ASSERT_TRUE(waitForText("watch.log", std::string("(") + picture + ")")) << textOf("watch.log");
        states.push_back(gameFiles());
    }
    // An interrupt is the normal way to end a watch, so status 0 is expected. Waiting for the exit
    // also keeps the watch from running beside the undos.
    signalProcess(watching, SIGINT);
    EXPECT_EQ(waitFor(watching), 0) << textOf("watch.log");
    // If both imports left the same files, or the data file never changed, the undo checks below
    // would prove nothing.
    EXPECT_NE(states[1], states[2]);
    EXPECT_NE(states[1].at("Sprites.m2"), states[0].at("Sprites.m2"));

    const ProgramResult listed = toolkit({"history", "-C", "game"});
    // The text runs over the line end into the next row, so it shows that the first picture is
    // step 1 and that a step 2 follows.
    EXPECT_THAT(listed.standardOutput, HasSubstr("watch           1 sprite (1 pixel): 42\n   2  "));
    for (int state = 1; state >= 0; --state) {
        const ProgramResult undone = toolkit({"undo", "-C", "game"});
        ASSERT_EQ(undone.exitStatus, 0) << undone.standardError;
        EXPECT_THAT(undone.standardOutput, HasSubstr("wrote Sprites.m2"));
        expectGameFiles(states[std::size_t(state)], "after an undo of a watch's import");
    }
}

TEST_F(ImportHistory, AnUndoTakesItsTurnAndAnImportWaitingBehindItLandsOnTheRestoredFolder) {
    const FolderSnapshot before = gameFiles();
    ASSERT_EQ(toolkit({"import", "-C", "game", "edit/S042P3.png"}).exitStatus, 0);
    ProgramRun undo;
    undo.program = builtProgram("mok2dump");
    undo.arguments = {"undo", "-C", "game"};
    // The undo is stopped while it makes its files, the folder's lock held.
    const PausePoint pause = pauseWhenOpening(undo, ".import-", "pause");
    const pid_t undoing = startInBackground(undo, "undo.log");
    // Without this wait the import could start first and take the lock itself.
    ASSERT_TRUE(waitUntilPaused(pause));
    const pid_t importing = startInBackground(importRun("edit/S100P3.png"), "import.log");
    // The process number in the message must be the undo's, which shows what the import is waiting
    // for.
    EXPECT_TRUE(waitForText(
        "import.log", "game: waiting for mok2dump (pid " + std::to_string(undoing) + "), which has the folder locked"))
        << textOf("import.log");
    // Let go only after the import has said that it waits; otherwise it might find the lock free
    // and the test would show nothing about waiting.
    letGo(pause);
    EXPECT_EQ(waitFor(undoing), 0) << textOf("undo.log");
    EXPECT_EQ(waitFor(importing), 0) << textOf("import.log");

    // Looked at sprite by sprite in the unpacked data. An import that had read the archive before
    // its turn would write the first edit back, and the first check would fail.
    const std::vector<std::uint8_t> data = unpacked(gameFolder / "Sprites.sqz");
    const std::vector<std::uint8_t> original = unpacked("edit/../game/Sprites.sqz.orig");
    EXPECT_EQ(blockOf(data, firstSprite), blockOf(original, firstSprite)) << "the undo was lost";
    EXPECT_NE(blockOf(data, secondSprite), blockOf(original, secondSprite)) << "the import was lost";
    // And the import is undone in its turn, back to the folder as the undo left it.
    ASSERT_EQ(toolkit({"undo", "-C", "game"}).exitStatus, 0);
    // The steps are import, undo, import, so one undo returns to the state after step 2, which
    // equals the folder before any of them.
    expectGameFiles(before, "the import after the undo, undone");
}

// Another program rewrote the archive after step 1 (sprite 100 changed): no
// undo claims a state that is not there or writes over the change; --anyway
// goes back and keeps the change in the history, where undo finds it again.
TEST_F(ImportHistory, UndoRefusesAGameFileAnotherProgramChangedNamingItAndAnywayKeepsTheChange) {
    const FolderSnapshot before = gameFiles();
    ASSERT_EQ(toolkit({"import", "-C", "game", "edit/S042P3.png"}).exitStatus, 0);
    // The copy takes step 1's edit along, so the import made there gives an archive with both
    // sprites changed.
    fs::copy("game", "elsewhere", fs::copy_options::recursive);
    ASSERT_EQ(toolkit({"import", "-C", "elsewhere", "edit/S100P3.png"}).exitStatus, 0);
    // Only the archive comes back. The history in game still ends at step 1 and records other
    // bytes than the file now has.
    fs::copy_file("elsewhere/Sprites.sqz", "game/Sprites.sqz", fs::copy_options::overwrite_existing);
    const FolderSnapshot changed = gameFiles();
    const FolderSnapshot history = historyNames();

    // The form with --to 1 asks for the step the folder should already be at. Comparing step
    // numbers alone would report success without noticing the changed file.
    for (const std::vector<std::string>& undo : {std::vector<std::string>{"undo", "-C", "game"},
                                                 {"undo", "-C", "game", "--to", "1"},
                                                 {"undo", "-C", "game", "--to", "0"}}) {
        SCOPED_TRACE(testing::PrintToString(undo));
        const ProgramResult refused = toolkit(undo);
        EXPECT_EQ(refused.exitStatus, 1);
        EXPECT_EQ(refused.standardOutput, "");
        EXPECT_EQ(refused.standardError,
                  "game/Sprites.sqz: changed since the history's last step, by another program\n"
                  "mok2dump: undo refused (1 file changed); nothing was written; undo --anyway puts the folder "
                  "back all the same, keeping what is there now in the history\n");
        expectGameFiles(changed, "after a refused undo");
        // A refusal adds no step, so all three forms start from the same history.
        EXPECT_TRUE(historyNames() == history) << "the history was touched";
    }

    const ProgramResult anyway = toolkit({"undo", "-C", "game", "--anyway"});
    ASSERT_EQ(anyway.exitStatus, 0) << anyway.standardError;
    expectGameFiles(before, "after undo --anyway");
    // Just before the undo, step 2, is the folder as the other program left it.
    const ProgramResult back = toolkit({"undo", "-C", "game", "--to", "1"});
    ASSERT_EQ(back.exitStatus, 0) << back.standardError;
    expectGameFiles(changed, "the change brought back");
}

// The disk fills as the undo's step is written (its kept copy, or the index):
// the undo fails with nothing changed, and no later undo believes it happened.
TEST_F(ImportHistory, AnUndoWhoseStepCannotBeRecordedFailsWithNothingChanged) {
    const FolderSnapshot before = gameFiles();
    ASSERT_EQ(toolkit({"import", "-C", "game", "edit/S042P3.png"}).exitStatus, 0);
    const FolderSnapshot imported = gameFiles();
    const FolderSnapshot history = historyNames();
    // The leading hyphen picks the history's kept copy, named like 1-Sprites.sqz, and not the
    // game's own archive. The second text picks the index.
    for (const char* full : {"-Sprites.sqz.import-", ".index.json.import-"}) {
        SCOPED_TRACE(full);
        ProgramRun undo;
        undo.program = builtProgram("mok2dump");
        undo.arguments = {"undo", "-C", "game"};
        fullDiskAt(undo, full);
        const ProgramResult failed = runProgram(undo);
        EXPECT_EQ(failed.exitStatus, 1);
        EXPECT_THAT(failed.standardError, HasSubstr(": cannot write: No space left on device; nothing was written"));
        EXPECT_EQ(failed.standardOutput, "");
        expectGameFiles(imported, "after an undo that could not be recorded");
        // Names are compared as well as bytes, so a kept copy left behind when the index cannot be
        // written would fail here.
        EXPECT_TRUE(historyNames() == history) << "the history was touched";
    }
    const ProgramResult listed = toolkit({"history", "-C", "game"});
    // Two failed undos have left no step: the next undo still starts from the import.
    EXPECT_THAT(listed.standardOutput, HasSubstr("undo goes back to the folder as it was before step 1"));

    const ProgramResult again = toolkit({"undo", "-C", "game"});
    ASSERT_EQ(again.exitStatus, 0) << again.standardError;
    expectGameFiles(before, "after the undo, once it could be recorded");
}

TEST_F(ImportHistory, AFullHistoryDropsItsOldestStepAndSaysSo) {
    // Palette 5 changed back and forth: each import is one step.
    const int limit = 32;
    FolderSnapshot afterFirst;
    // Odd steps bring in the changed palette and even ones the exported palette, so each import
    // differs from the one before and makes a step. Step 32 ends on the exported palette.
    for (int step = 1; step <= limit; ++step) {
        const ProgramResult result = toolkit(
            {"import-palette", "-C", "game", "--palette", "5", step % 2 == 1 ? "pal/other5.gpl" : "pal/palette5.gpl"});
        ASSERT_EQ(result.exitStatus, 0) << result.standardError;
        // Nothing is said up to and including step 32: a history that is just full drops nothing.
        EXPECT_THAT(result.standardError, testing::Not(HasSubstr("history"))) << "step " << step;
        if (step == 1) {
            // Kept because this becomes the oldest state that can still be reached once step 1 is
            // dropped.
            afterFirst = gameFiles();
        }
    }
    // This is step 33, the first one past the limit.
    const ProgramResult full = toolkit({"import", "-C", "game", "edit/S042P3.png"});
    ASSERT_EQ(full.exitStatus, 0) << full.standardError;
    EXPECT_THAT(
        full.standardError,
        testing::MatchesRegex(
            "mok2dump: history: step 1 \\(import-palette at [:0-9]+\\) dropped, the oldest: the history keeps 32 "
            "steps and 8 MiB\n"));
    // The dropped step's kept file goes too, not just its row in the list.
    EXPECT_FALSE(fs::exists(historyFolder / "1-Mok2.pal"));
    const ProgramResult listed = toolkit({"history", "-C", "game"});
    // The newline and the padding tie the search to the step column, so a 1 elsewhere in the list
    // does not match.
    EXPECT_THAT(listed.standardOutput, testing::Not(HasSubstr("\n   1  ")));
    EXPECT_THAT(listed.standardOutput, HasSubstr("\n   2  "));
    EXPECT_THAT(listed.standardOutput, HasSubstr("\n  33  "));

    // The folder before step 1 needed that step's kept file, so 0 is now out of range. Steps 2 to
    // 33 are the 32 that remain.
    const ProgramResult tooFar = toolkit({"undo", "-C", "game", "--to", "0"});
    EXPECT_EQ(tooFar.exitStatus, 2);
    EXPECT_THAT(tooFar.standardError, HasSubstr("the history keeps steps 2 to 33 (and 1, the folder before them)"));
    // The state after the dropped step is still there: it is the one before the oldest kept.
    ASSERT_EQ(toolkit({"undo", "-C", "game", "--to", "1"}).exitStatus, 0);
    // One undo crosses all 32 remaining steps and restores both the palette and the archive, which
    // step 33 had changed.
    expectGameFiles(afterFirst, "undo --to 1");
}

TEST_F(ImportHistory, ADamagedOrNewerHistoryIsNamedLeftAloneAndNeverStopsAnImport) {
    ASSERT_EQ(toolkit({"import", "-C", "game", "edit/S042P3.png"}).exitStatus, 0);
    // An intact folder with one recorded step, from which every case below starts again.
    fs::copy("game", "recorded", fs::copy_options::recursive);
    const fs::path index = historyFolder / "index.json";
    const std::string good = textOf(index);
    // The text is passed by value, so good stays whole for the next case. Only the first match is
    // replaced, and a text that is not found makes replace throw, so no case can run on an
    // undamaged index unnoticed.
    const auto replaceIn = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Each damage function runs on a restored folder, and its message must appear in the errors of
    // history, undo and import alike.
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* says;
    } cases[] = {
        {"not JSON", [&] { std::ofstream(index) << good.substr(0, good.size() / 2); }, "index.json: damaged"},
        {"a newer version", [&] { std::ofstream(index) << replaceIn(good, "\"format\": 1", "\"format\": 7"); },
         "index.json: written by a newer version; the history is left alone"},
        {"a kept file outside the history",
         [&] { std::ofstream(index) << replaceIn(good, "\"1-Sprites.sqz\"", "\"../Mok2.pal\""); },
         "index.json: damaged (step 1 names a file that is not the game's)"},
        // Each field is checked for its kind, and said so in the history's words.
        {"a field of the wrong type",
         [&] { std::ofstream(index) << replaceIn(good, "\"step\": 1", "\"step\": \"1\""); },
         "index.json: damaged (step is \"1\"; it must be a step number"},
        {"a field missing", [&] { std::ofstream(index) << replaceIn(good, "\"files\": [", "\"filez\": ["); },
         "index.json: damaged (no \"files\"); the history is left alone"},
        {"a count below 0", [&] { std::ofstream(index) << replaceIn(good, "\"bytes\": ", "\"bytes\": -"); },
         "index.json: damaged (bytes is not a whole number of 0 or more)"},
        {"a step that is a list", [&] { std::ofstream(index) << "{\"format\": 1, \"next\": 2, \"steps\": [[]]}"; },
         "index.json: damaged (what should hold \"step\" is not an object)"},
        {"steps that are no list", [&] { std::ofstream(index) << "{\"format\": 1, \"next\": 2, \"steps\": 3}"; },
         "index.json: damaged (steps is not a list)"},
        // Numbers are read whole: the JSON reader would cut 2^32 + 1 down to step 1.
        {"a position after its step",
         [&] { std::ofstream(index) << replaceIn(good, "\"position\": 1", "\"position\": 999"); },
         "index.json: damaged (position is 999; it must be a step number, 0 to 1)"},
        {"a step number past an int",
         [&] { std::ofstream(index) << replaceIn(good, "\"step\": 1", "\"step\": 4294967297"); },
         "index.json: damaged (step is 4294967297; it must be a step number, 1 to "},
        {"a sprite that is none",
         [&] { std::ofstream(index) << replaceIn(good, "\"sprites\": [", "\"sprites\": [460, "); },
         "index.json: damaged (step 1 lists a sprite that is none)"},
        {"a file, not a folder",
         [] {
             // The history folder must go first, since a plain file cannot be created under the
             // same name.
             fs::remove_all(historyFolder);
             std::ofstream(historyFolder) << "notes";
         },
         ".mok2dump-history: not a folder; the history is left alone"},
        {"a link out of the folder",
         [] {
             fs::remove_all(historyFolder);
             fs::create_directory("elsewhere");
             // A relative link is resolved from the folder that holds it, here game, so
             // ../elsewhere is the folder made just above.
             fs::create_directory_symlink("../elsewhere", historyFolder);
         },
         ".mok2dump-history: not a folder; the history is left alone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first because a plain copy fails on files that already exist. Removing a link
        // does not touch the folder it points to.
        fs::remove_all("game");
        fs::copy("recorded", "game", fs::copy_options::recursive);
        c.damage();
        // Taken after the damage: the commands must leave the damaged history exactly as they
        // found it, neither mended nor replaced.
        const FolderSnapshot damaged = historyNames();
        const FolderSnapshot files = gameFiles();

        const ProgramResult history = toolkit({"history", "-C", "game"});
        EXPECT_EQ(history.exitStatus, 1);
        EXPECT_THAT(history.standardError, HasSubstr(c.says));
        // This is how the JSON library's own messages begin; the user should see the history's
        // wording instead.
        EXPECT_THAT(history.standardError, testing::Not(HasSubstr("json.exception")));
        const ProgramResult undo = toolkit({"undo", "-C", "game"});
        EXPECT_EQ(undo.exitStatus, 1);
        EXPECT_THAT(undo.standardError, HasSubstr(c.says));
        expectGameFiles(files, "after an undo refused");

        // Runs last because it changes the game's files. It must succeed although it cannot be
        // recorded, and say so on standard error.
        const ProgramResult import = toolkit({"import", "-C", "game", "edit/S100P3.png"});
        EXPECT_EQ(import.exitStatus, 0) << import.standardError;
        EXPECT_THAT(import.standardOutput, HasSubstr("imported 1 sprite: 100"));
        EXPECT_THAT(import.standardError, HasSubstr(c.says));
        EXPECT_THAT(import.standardError, HasSubstr("this change is not in the history"));
        EXPECT_TRUE(historyNames() == damaged) << "the history was touched";
        // Only the link case creates this folder; in the others it is absent and the check passes
        // at once.
        EXPECT_FALSE(fs::exists("elsewhere") && !fs::is_empty("elsewhere")) << "written through the link";
    }

    // A kept file cut short: the undo reads it first, and refuses with nothing written.
    fs::remove_all("game");
    fs::copy("recorded", "game", fs::copy_options::recursive);
    // The name and the index stay right and only the contents are short, so the undo has to
    // compare the bytes with what the index records.
    fs::resize_file(historyFolder / "1-Sprites.sqz", 100);
    const FolderSnapshot files = gameFiles();
    const ProgramResult undo = toolkit({"undo", "-C", "game"});
    EXPECT_EQ(undo.exitStatus, 1);
    EXPECT_THAT(undo.standardError,
                HasSubstr("1-Sprites.sqz: damaged (not the bytes the index records); nothing was written"));
    expectGameFiles(files, "after an undo from a damaged kept file");
}

}  // namespace
