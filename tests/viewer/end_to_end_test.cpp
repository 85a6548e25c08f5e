// The real executable, headless, keys piped in, in a scratch folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "export/sprite_dump.h"
#include "sprites/catalogue.h"

#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"
#include "support/test_decompressor.h"

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Holds the complete first line with its newline, so a test can append the text it expects next
// and compare the whole output exactly.
constexpr const char* banner = "Mokkalith 2 Sprite dumper by the mok2dump team, 20 Feb 2007.\n";

// Reports success without making Sprites.m2, so a zero exit status alone must not count as a
// successful unpacking.
constexpr const char* silentDecompressor = "#!/bin/sh\nexit 0\n";

// Gives each test a scratch folder of its own, fills it with game files, runs the executable there
// and judges it by its output, its exit status and the files it leaves. The tests name files by
// relative paths, so they rely on SetUp having made the scratch folder the current one, while the
// program is given the same folder through scratch.path.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { scratch = enterScratchDir(); }
    void TearDown() override { leaveScratchDir(scratch); }

    // Tests with a script of their own call this after writeGameFolder, so that their script takes
    // the place of the default one.
    void writeDecompressor(const char* script, const std::string& name = "Diet.exe") {
        writeTestDecompressor(script, name);
    }
    // A complete game folder, under the names given.
    void writeGameFolder(const std::string& diet = "Diet.exe", const std::string& archive = "Sprites.sqz",
                         const std::string& palettes = "Mok2.pal") {
        writeTestGameFolder(diet, archive, palettes);
    }
    // The keys are the program's whole input: once they are used up it sees the end of input, as
    // if it had been closed. The environment entries let a test set COMSPEC, which names the
    // interpreter the viewer runs.
    ProgramResult runViewer(const std::string& keys,
                            std::vector<std::pair<std::string, std::string>> environment = {}) {
        return runViewerIn(scratch.path, keys, std::move(environment));
    }
    // Set by SetUp and handed back by TearDown. Tests that build a ProgramRun themselves also take
    // the working folder from it.
    ScratchDir scratch;
};

// An empty required file is reported in the same words as a missing one and is deleted, so both
// halves of the table end in the same state. For the missing files, the check that the name still
// does not exist shows that looking for a file does not create it.
TEST_F(EndToEnd, MissingOrEmptyRequiredFile) {
    struct Case {
        const char* file;
        bool empty;
    };
    const Case cases[] = {{"Diet.exe", false}, {"Sprites.sqz", false}, {"Mok2.pal", false},
                          {"Diet.exe", true},  {"Sprites.sqz", true},  {"Mok2.pal", true}};
    for (const Case& c : cases) {
        // The cases share one scratch folder, so it is emptied first; a log or data file from the
        // previous case would otherwise upset the checks below.
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        writeGameFolder();
        fs::remove(c.file);
        // Opening the stream creates a file of zero bytes, and the temporary closes it at once,
        // before the program starts.
        if (c.empty) std::ofstream{c.file};

        const ProgramResult result = runViewer("x");
        const std::string what = std::string(c.file) + (c.empty ? " empty" : " missing");
        // The exact comparison also shows that nothing is printed between the banner and the
        // report.
        EXPECT_EQ(result.standardOutput, std::string(banner) + "Can't find " + c.file + ".\n") << what;
        EXPECT_EQ(result.exitStatus, 1) << what;
        EXPECT_FALSE(fs::exists(c.file)) << what;
        EXPECT_FALSE(fs::exists("decompressor.log")) << what << ": nothing may run";
        EXPECT_FALSE(fs::exists("Sprites.m2")) << what;
    }
}

// Both Diet.exe and Mok2.pal are absent here, but only Diet.exe may be named.
TEST_F(EndToEnd, OnlyTheFirstMissingFileIsReportedAndLaterOnesAreNotCreated) {
    writeFileBytes("Sprites.sqz", patternSpriteData());
    // With no keys at all, the end of input has to end the wait for a key as well.
    const ProgramResult result = runViewer("");
    EXPECT_EQ(result.standardOutput, std::string(banner) + "Can't find Diet.exe.\n");
    EXPECT_FALSE(fs::exists("Mok2.pal"));
    EXPECT_EQ(readFileBytes("Sprites.sqz"), patternSpriteData());
}

TEST_F(EndToEnd, DigitsChangeThePaletteAndEscDeletesTheDataFileAndKeepsTheInputs) {
    writeGameFolder();
    // Traced key by key: 3 picks palette 3, 7 replaces it before anything is dumped, d writes
    // S000P7.bmp, 9 changes the palette again, D writes S000P9.bmp and Esc quits. S000P3.bmp must
    // therefore not exist.
    const ProgramResult result = runViewer("37d9D\x1b");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    // Each dump carries the palette in use as its colour table.
    const std::vector<std::uint8_t> palettes = patternPaletteFile();
    for (const int palette : {7, 9}) {
        const std::vector<std::uint8_t> dump = readFileBytes("S000P" + std::to_string(palette) + ".bmp");
        // The size has to be asserted before the iterators below reach into the dump. 838 bytes
        // are 118 of headers and colour table plus 720 of pixels.
        ASSERT_EQ(dump.size(), 838u) << "palette " << palette;
        // The BMP headers take 14 + 40 = 54 bytes, and the colour table is 16 entries of 4 bytes,
        // so it covers bytes 54 to 117. The palette file holds its palettes in blocks of 64 bytes:
        // palette 7 starts at 448 and palette 9 at 576.
        EXPECT_TRUE(std::equal(dump.begin() + 54, dump.begin() + 118, palettes.begin() + 64 * palette))
            << "palette " << palette;
    }
    EXPECT_FALSE(fs::exists("S000P3.bmp"));
    // The word "unpacking" comes from the default decompressor script, not from the viewer: runs
    // with a silent script expect nothing between the banner and the report.
    EXPECT_THAT(result.standardOutput, StartsWith(std::string(banner) + "unpacking\n"));
    EXPECT_TRUE(fs::exists("decompressor.log"));
    EXPECT_FALSE(fs::exists("Sprites.m2"));
    EXPECT_EQ(readFileBytes("Sprites.sqz"), patternSpriteData());
    EXPECT_EQ(readFileBytes("Mok2.pal"), patternPaletteFile());
    std::ifstream diet("Diet.exe");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(diet), {}), testDosProgramBytes());
}

// All three names differ in case from the ones the program asks for, which matters on a host whose
// file names are case-sensitive.
TEST_F(EndToEnd, UpperCaseNamesFromADosDiscAreAccepted) {
    writeGameFolder("DIET.EXE", "SPRITES.SQZ", "MOK2.PAL");
    const ProgramResult result = runViewer("d");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(fs::exists("decompressor.log"));
    // The dump shows the real data reached the screen: not all colour 0.
    const std::vector<std::uint8_t> dump = readFileBytes("S000P0.bmp");
    ASSERT_EQ(dump.size(), 838u);
    // Pixels start at byte 118. Data that was never loaded would read as zeros, so one non-zero
    // byte is enough to tell the two apart.
    EXPECT_TRUE(std::any_of(dump.begin() + 118, dump.end(), [](auto b) { return b != 0; }));
}

// Only Esc deletes Sprites.m2. Here the input ends after one key, so the exit is normal but the
// unpacked data stays.
TEST_F(EndToEnd, EndOfPipedKeysEndsNormallyAndKeepsTheDataFile) {
    writeGameFolder();
    const ProgramResult result = runViewer("5");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(readFileBytes("Sprites.m2"), patternSpriteData());
}

// The exit status of the decompressor does not decide the outcome: whether it succeeds or fails,
// what counts is a Sprites.m2 with something in it.
TEST_F(EndToEnd, NoDataFileAfterTheDecompressorIsReportedInTextMode) {
    struct Case {
        const char* what;
        const char* decompressor;
        std::vector<std::pair<std::string, std::string>> environment;
        const char* shown;  // what the decompressor printed, kept on the screen
    };
    const Case cases[] = {
        {"a decompressor that makes nothing", silentDecompressor, {}, ""},
        {"a decompressor that makes an empty file", "#!/bin/sh\n: > Sprites.m2\n", {}, ""},
        {"a decompressor that refuses the archive",
         "#!/bin/sh\necho 'Sprites.sqz: damaged archive'\nexit 1\n",
         {},
         "Sprites.sqz: damaged archive\n"},
        {"an interpreter that runs nothing", copyingDecompressor, {{"COMSPEC", "/bin/true"}}, ""},
    };
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        writeGameFolder();
        writeDecompressor(c.decompressor);
        // These three bytes serve as a marker: an export would replace them, since S000P0.bmp is
        // the first dump that A writes.
        writeFileBytes("S000P0.bmp", {1, 2, 3});

        // The first key ends the wait for a key; the export after it never runs.
        const ProgramResult result = runViewer("xA\x1b", c.environment);
        EXPECT_EQ(result.standardOutput, std::string(banner) + c.shown + "Can't find Sprites.m2.\n") << c.what;
        EXPECT_EQ(result.exitStatus, 1) << c.what;
        // This matters most for the script that makes an empty file, because the viewer has to
        // remove that file again.
        EXPECT_FALSE(fs::exists("Sprites.m2")) << c.what;
        EXPECT_EQ(readFileBytes("S000P0.bmp"), (std::vector<std::uint8_t>{1, 2, 3})) << c.what;
        EXPECT_FALSE(fs::exists("S000P1.bmp")) << c.what;
    }
}

// A Sprites.m2 left by an earlier run (Ctrl+C, the end of piped keys) must
// not pass for the decompressor's work: only one it has just written is shown.
TEST_F(EndToEnd, ALeftoverDataFileCountsOnlyWhenTheDecompressorHasJustWrittenIt) {
    // Refuses as the native tool does, and leaves a read-only file alone.
    const std::string refusing = "#!/bin/sh\necho 'diet: Sprites.sqz: CRC mismatch'\nexit 1\n";
    // Puts a check in front of the copying script, whose own first line is cut off so that the
    // interpreter line appears just once. The check looks at the permission bits (no write bit for
    // anybody) rather than trying to write, because root could write to the file regardless.
    const std::string sparing =
        "#!/bin/sh\nif [ -e Sprites.m2 ] && [ -z \"$(find Sprites.m2 -perm /222)\" ]; then\n"
        "  echo 'diet: Sprites.m2: read-only file, not replaced'; exit 1\nfi\n" +
        std::string(copyingDecompressor).substr(std::string_view("#!/bin/sh\n").size());
    // The numeric value appears in the failure messages: 0 for none, 1 for stale, 2 for
    // readOnlyStale.
    enum class Leftover { none, stale, readOnlyStale };
    struct Failure {
        const char* what;
        std::string decompressor;
        std::vector<std::pair<std::string, std::string>> environment;
        bool unpacks;  // the decompressor writes Sprites.m2 from the archive
    };
    const Failure failures[] = {
        {"an archive the decompressor refuses", refusing, {}, false},
        {"an interpreter that fails", copyingDecompressor, {{"COMSPEC", "/bin/false"}}, false},
        // which works, but leaves a read-only leftover as it was
        {"a decompressor that works", sparing, {}, true},
    };
    // The leftover is as long as the real data but all zeros, so its size cannot give it away.
    const std::vector<std::uint8_t> stale(patternSpriteData().size(), 0);
    const std::vector<std::uint8_t> oldDump{1, 2, 3};
    for (const Leftover leftover : {Leftover::none, Leftover::stale, Leftover::readOnlyStale}) {
        for (const Failure& f : failures) {
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            writeGameFolder();
            writeDecompressor(f.decompressor.c_str());
            writeFileBytes("S000P0.bmp", oldDump);
            if (leftover != Leftover::none) {
                writeFileBytes("Sprites.m2", stale);
            }
            if (leftover == Leftover::readOnlyStale) {
                fs::permissions("Sprites.m2", fs::perms::owner_read | fs::perms::group_read);
            }
            // Of the nine combinations only two show pictures: the working decompressor with no
            // leftover and with a writable one. With a read-only leftover the script declines to
            // write, so the old data must not be accepted.
            const bool shown = f.unpacks && leftover != Leftover::readOnlyStale;
            const std::string what = std::string(f.what) + ", leftover " + std::to_string(static_cast<int>(leftover));

            // In a failing run x ends the wait and the rest is never acted on. In a run that shows
            // pictures, A exports over the old dump and Esc then deletes Sprites.m2.
            const ProgramResult result = runViewer("xA\x1b", f.environment);
            if (shown) {
                EXPECT_EQ(result.exitStatus, 0) << what << result.standardError;
                EXPECT_FALSE(fs::exists("Sprites.m2")) << what << ": Esc deletes it";
                EXPECT_EQ(readFileBytes("S000P0.bmp").size(), 838u) << what;
                continue;
            }
            // Only the end is compared, because some of the scripts print a line of their own
            // before the report.
            EXPECT_THAT(result.standardOutput, EndsWith("Can't find Sprites.m2.\n")) << what;
            EXPECT_EQ(result.exitStatus, 1) << what;
            EXPECT_EQ(readFileBytes("S000P0.bmp"), oldDump) << what << ": nothing written";
            EXPECT_FALSE(fs::exists("S000P1.bmp")) << what;
            if (leftover == Leftover::none) {
                EXPECT_FALSE(fs::exists("Sprites.m2")) << what;
            } else {
                EXPECT_EQ(readFileBytes("Sprites.m2"), stale) << what << ": the leftover is kept as it was";
            }
        }
    }
}

// The script writes a single zero byte. That is not an empty file, so it is accepted, and
// everything past that byte has to read as zero: the dump keeps its full 838 bytes with all pixels
// 0.
TEST_F(EndToEnd, AShortDataFileReadsAsZerosBeyondItsEnd) {
    writeGameFolder();
    writeDecompressor("#!/bin/sh\nprintf '\\0' > Sprites.m2\n");
    const ProgramResult result = runViewer("d\x1b");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<std::uint8_t> dump = readFileBytes("S000P0.bmp");
    ASSERT_EQ(dump.size(), 838u);
    EXPECT_TRUE(std::all_of(dump.begin() + 118, dump.end(), [](auto b) { return b == 0; }));
    EXPECT_FALSE(fs::exists("Sprites.m2"));
}

// Differs from an interpreter that runs and does nothing: when the program named by COMSPEC cannot
// be started at all, the run ends with a fatal report instead of the message about Sprites.m2.
TEST_F(EndToEnd, ComspecNamingAMissingProgramIsAnIllegalFunctionCall) {
    writeGameFolder();
    const ProgramResult result = runViewer("\x1b", {{"COMSPEC", "/no/such/COMMAND.COM"}});
    EXPECT_EQ(result.exitStatus, 1);
    // The pattern has to match the whole output. The two halves of the address may be any four
    // upper-case hex digits, so the test does not depend on their values.
    EXPECT_THAT(result.standardOutput,
                MatchesRegex(std::string(banner) +
                             "\nIllegal function call in module MOK2DUMP at address [0-9A-F]{4}:[0-9A-F]{4}\n"));
    EXPECT_FALSE(fs::exists("decompressor.log"));
}

TEST_F(EndToEnd, ReadOnlyFilesAreNeitherDeletedNorOverwritten) {
    // A file nobody may write stands for DOS's read-only attribute, for root too.
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    writeGameFolder();
    fs::remove("Mok2.pal");
    // An empty required file would normally be deleted and reported as missing. Read-only, it
    // cannot be deleted, so the run ends with an access error instead.
    std::ofstream{"Mok2.pal"};
    fs::permissions("Mok2.pal", readOnly);
    ProgramResult result = runViewer("x");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_THAT(result.standardOutput, HasSubstr("\nPath/File access error in module MOK2DUMP"));
    EXPECT_TRUE(fs::exists("Mok2.pal")) << "an empty read-only file cannot be deleted";

    writeFileBytes("Mok2.pal.new", patternPaletteFile());
    // Removing a read-only file works here because that takes write permission on the folder, not
    // on the file. The second run needs a filled palette to get as far as the dump.
    fs::remove("Mok2.pal");
    fs::rename("Mok2.pal.new", "Mok2.pal");
    // The viewer starts at sprite 0 with palette 0, so D with no key before it aims at exactly
    // this name.
    writeFileBytes("S000P0.bmp", {1, 2, 3});
    fs::permissions("S000P0.bmp", readOnly);
    result = runViewer("D");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_THAT(result.standardError, HasSubstr("Path/File access error"));
    EXPECT_EQ(readFileBytes("S000P0.bmp"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(EndToEnd, AnEmptyFileIsDeletedWithoutItsNonEmptyCaseTwin) {
    // DOS cannot hold both names; this host can, and only the file the name
    // opened may go.
    writeGameFolder();
    // The exact name wins over the twin: Diet.exe is found, is empty and is reported, although a
    // filled DIET.EXE lies beside it.
    std::ofstream("DIET.EXE") << "not empty";
    fs::remove("Diet.exe");
    std::ofstream{"Diet.exe"};
    const ProgramResult result = runViewer("x");
    EXPECT_EQ(result.standardOutput, std::string(banner) + "Can't find Diet.exe.\n");
    EXPECT_FALSE(fs::exists("Diet.exe"));
    EXPECT_TRUE(fs::exists("DIET.EXE"));
}

TEST_F(EndToEnd, ARequiredFileThatLinksToNothingIsMissingAndStaysALink) {
    struct Case {
        const char* name;  // as the program asks for it
        const char* link;  // as it lies in the folder
    };
    const Case cases[] = {
        {"Diet.exe", "Diet.exe"}, {"Sprites.sqz", "Sprites.sqz"}, {"Mok2.pal", "Mok2.pal"}, {"Mok2.pal", "MOK2.PAL"}};
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        writeGameFolder();
        // Removed under the name the program asks for, even in the last case, where the link is
        // then made as MOK2.PAL. That case shows that a dangling link found by another spelling is
        // treated alike.
        fs::remove(c.name);
        fs::create_directory("elsewhere");
        const fs::path target = fs::path("elsewhere") / c.name;
        // A relative target is resolved from the folder the link lies in. Because "elsewhere"
        // exists, opening the link for writing would create a file there, which is what the later
        // check on the target would catch.
        fs::create_symlink(target, c.link);

        const ProgramResult result = runViewer("x");
        EXPECT_EQ(result.standardOutput, std::string(banner) + "Can't find " + c.name + ".\n") << c.link;
        EXPECT_EQ(result.exitStatus, 1) << c.link;
        // Asks about the link itself, since exists() follows links and would be false for a
        // dangling one in any case.
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.link << ": the link is not removed";
        EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << c.link << ": nothing is made where it points";
        EXPECT_FALSE(fs::exists("decompressor.log")) << c.link;
    }
}

// The report goes to standard output, while standard error has to end with one line giving the
// file, the operation and the reason.
TEST_F(EndToEnd, AFatalReportIsFollowedByTheFileTheOperationAndTheHostsReason) {
    struct Case {
        const char* what;
        const char* keys;
        std::vector<std::pair<std::string, std::string>> environment;
        bool paletteIsFolder;
        const char* report;  // the faithful report, as before
        const char* detail;  // the line after it on standard error
    };
    const Case cases[] = {
        {"a required file that is a folder",
         "x",
         {},
         true,
         "Path/File access error",
         "mok2dump: Mok2.pal: open: Is a directory\n"},
        {"an interpreter that does not exist",
         "x",
         {{"COMSPEC", "/no/such/COMMAND.COM"}},
         false,
         "Illegal function call",
         "mok2dump: /no/such/COMMAND.COM (named by COMSPEC): run: No such file or directory\n"},
        // A name is quoted, never sent to the terminal as it is.
        {"an interpreter whose name holds ESC",
         "x",
         {{"COMSPEC", "/no/such/\x1B[2J/COMMAND.COM"}},
         false,
         "Illegal function call",
         "mok2dump: /no/such/\\x1B[2J/COMMAND.COM (named by COMSPEC): run: No such file or directory\n"},
        {"a dump over a read-only file",
         "D",
         {},
         false,
         "Path/File access error",
         "mok2dump: S000P0.bmp: open: read-only file\n"},
    };
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        writeGameFolder();
        // A folder under the palette's name can be found but not read as a file, so it gives an
        // access error rather than the missing-file message.
        if (c.paletteIsFolder) {
            fs::remove("Mok2.pal");
            fs::create_directory("Mok2.pal");
        }
        // Every case gets the read-only dump, but only the one whose key is D tries to write it.
        writeFileBytes("S000P0.bmp", {1, 2, 3});
        fs::permissions("S000P0.bmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

        const ProgramResult result = runViewer(c.keys, c.environment);
        EXPECT_EQ(result.exitStatus, 1) << c.what;
        // The pattern must cover the whole output, so its first part admits any lines before the
        // report. It names the newline explicitly and still ties the report to the last line.
        EXPECT_THAT(result.standardOutput, MatchesRegex("(.|\n)*\n" + std::string(c.report) +
                                                        " in module MOK2DUMP at address [0-9A-F]{4}:[0-9A-F]{4}\n"))
            << c.what;
        EXPECT_THAT(result.standardError, EndsWith(c.detail)) << c.what;
    }
}

// Built by hand instead of through runViewer, which pipes the keys in; here the input has to be a
// terminal.
TEST_F(EndToEnd, OutputThatIsNoTerminalMeansNoWaitForAKey) {
    // Keys could come from the terminal, but nobody sees the prompt on /dev/null.
    writeGameFolder();
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    run.workingDir = scratch.path;
    run.inputFromTerminal = true;
    run.outputToNull = true;
    // Brings on a fatal report, the point at which a program with a visible screen would ask for a
    // key.
    run.setEnvironment = {{"COMSPEC", "/no/such/COMMAND.COM"}};
    // Bounds the run, so a program that does wait for a key fails the test instead of holding it
    // up.
    run.deadlineSeconds = 60;
    const ProgramResult result = runProgram(run);
    EXPECT_EQ(result.exitStatus, 1) << "still waiting for a key";
    EXPECT_THAT(result.standardError, HasSubstr("COMSPEC"));
    EXPECT_THAT(result.standardError, Not(HasSubstr("Hit any key")));
}

TEST_F(EndToEnd, TheReportIsWrittenOnceWhenOutputAndErrorAreOneFile) {
    struct Case {
        const char* what;
        const char* keys;
        std::vector<std::pair<std::string, std::string>> environment;
    };
    const Case cases[] = {
        {"in text mode", "x", {{"COMSPEC", "/no/such/COMMAND.COM"}}},
        {"over the graphics screen", "D", {}},
    };
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        writeGameFolder();
        writeFileBytes("S000P0.bmp", {1, 2, 3});
        fs::permissions("S000P0.bmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.workingDir = scratch.path;
        run.standardInput = c.keys;
        run.setEnvironment = c.environment;
        // Both streams end up in standardOutput. The report otherwise goes to each of them, so
        // writing it without noticing that they are one file would show it twice.
        run.errorIntoOutput = true;
        const ProgramResult result = runProgram(run);
        EXPECT_EQ(result.exitStatus, 1) << c.what;
        std::size_t reports = 0;
        // Counts the reports by a phrase that each contains once, resuming one character past the
        // last hit.
        for (std::size_t at = result.standardOutput.find(" in module MOK2DUMP"); at != std::string::npos;
             at = result.standardOutput.find(" in module MOK2DUMP", at + 1)) {
            ++reports;
        }
        EXPECT_EQ(reports, 1u) << c.what << ":\n" << result.standardOutput;
    }
}

TEST_F(EndToEnd, AFileSizeLimitDuringTheExportIsAFullDisk) {
    // The limit is the viewer's alone: the decompressor lifts it for itself.
    constexpr rlim_t limitBytes = 1024;
    writeGameFolder();
    // The line goes in right after the interpreter line, which has to stay first. Without it the
    // decompressor would inherit the limit and could not write a Sprites.m2 of more than 1024
    // bytes.
    const std::string liftingDecompressor =
        std::string(copyingDecompressor).insert(std::string_view("#!/bin/sh\n").size(), "ulimit -S -f unlimited\n");
    writeDecompressor(liftingDecompressor.c_str());
    // A file that has nothing to do with the game; clearing up after the failed export must leave
    // it untouched.
    writeFileBytes("NOTES.TXT", {'k', 'e', 'e', 'p'});
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    run.workingDir = scratch.path;
    run.standardInput = "A";
    // Passing a file size limit raises a signal that kills a process by default. The viewer has to
    // survive it and see the write fail instead, or there would be no report and no clearing up.
    run.fileSizeLimit = limitBytes;
    const ProgramResult result = runProgram(run);
    EXPECT_EQ(result.exitStatus, 1) << "killed by the limit's signal";
    EXPECT_THAT(result.standardError, HasSubstr("Disk full in module MOK2DUMP"));

    // Every picture before the first one too big for the limit is whole; that
    // one, cut short, is not left behind, and nothing after it was begun.
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    int firstTooBig = 0;
    // Finds the first sprite whose dump exceeds the limit: 118 bytes of headers and colour table
    // leave 906 for pixels, so sprite 0 with 720 still fits at 838. The loop has no bound of its
    // own and relies on the catalogue holding a sprite above 906 bytes.
    while (118 + spriteByteCount(catalogue[firstTooBig].width, catalogue[firstTooBig].height) <=
           static_cast<std::int32_t>(limitBytes)) {
        ++firstTooBig;
    }
    // The export writes all ten palettes of a sprite before the next sprite, so the failure comes
    // at palette 0 of the first one that is too big.
    const std::string cutName = makeDumpFileName(0, static_cast<std::int16_t>(firstTooBig));
    EXPECT_THAT(result.standardError, HasSubstr("mok2dump: " + cutName + ": write: File too large\n"));
    // Sprites.m2 belongs here because a run that ends in an error keeps the unpacked data.
    std::set<std::string> expected = {"Diet.exe",   "Sprites.sqz",      "Mok2.pal",
                                      "Sprites.m2", "decompressor.log", "NOTES.TXT"};
    for (int sprite = 0; sprite < firstTooBig; ++sprite) {
        for (int palette = 0; palette < 10; ++palette) {
            const std::string name =
                makeDumpFileName(static_cast<std::int16_t>(palette), static_cast<std::int16_t>(sprite));
            // The same loop collects the names and checks each size, so a dump that exists but was
            // cut short is caught too.
            expected.insert(name);
            const std::vector<std::uint8_t> bmp = readFileBytes(name);
            ASSERT_EQ(bmp.size(), 118u + static_cast<std::size_t>(
                                             spriteByteCount(catalogue[sprite].width, catalogue[sprite].height)))
                << name;
        }
    }
    std::set<std::string> present;
    // The listing includes names that begin with a dot, so comparing the whole sets also reveals a
    // hidden temporary left behind, not just missing or surplus dumps.
    for (const auto& entry : fs::directory_iterator(".")) present.insert(entry.path().filename().string());
    EXPECT_EQ(present, expected);
    EXPECT_EQ(readFileBytes("NOTES.TXT"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

}  // namespace
