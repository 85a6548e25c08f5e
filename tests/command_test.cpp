// The stand-in command interpreter, run end to end in scratch folders.

#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the built command interpreter as a child process in a scratch folder and judges it by its
// output and exit status. The programs it is asked to find are small shell scripts, many of which
// print their own file name and arguments, so the output tells both which file was picked and how
// the line was split. Tests that need their own search path, switch or environment fill in a
// ProgramRun themselves instead of going through the shared helper. The status 127 is also what a
// Unix shell gives for a command it cannot find.
constexpr int cannotRunStatus = 127;

class CommandInterpreterTest : public ::testing::Test {
protected:
    // The tests use bare relative names and dir.path for the same folder, so they depend on the
    // scratch folder being the current one from here on.
    void SetUp() override { dir = enterScratchDir(); }
    void TearDown() override { leaveScratchDir(dir); }

    // A host program that prints its own name and its arguments.
    static void writeEcho(const fs::path& path, std::string_view extra = "") {
        // The name is fixed when the script is written, so the output shows the file that ran and
        // not the word typed. Without extra lines the script ends with the status of echo, 0.
        writeText(path, "#!/bin/sh\necho \"" + path.filename().string() + ":$*\"\n" + std::string(extra));
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
    static void writeText(const fs::path& path, std::string_view text) {
        writeFileBytes(path, {text.begin(), text.end()});
    }

    ProgramResult command(const std::string& line, const fs::path& interpreter = builtProgram("command")) const {
        ProgramRun run;
        // A test can pass a copy of the interpreter instead, which lets it decide what lies beside
        // that copy.
        run.program = interpreter;
        run.arguments = {"/C", line};
        run.workingDir = dir.path;
        // PATH is set here and not inherited, so programs installed on the host machine cannot
        // change the outcome.
        run.setEnvironment = {{"PATH", ""}};
        return runProgram(run);
    }

    ScratchDir dir;
};

TEST_F(CommandInterpreterTest, RunsAHostProgramWithTheOtherWordsAndGivesItsStatus) {
    writeEcho("HELLO.COM", "exit 7\n");
    // The double space, the tab and the trailing space must not yield empty arguments: "$*" would
    // show each as an extra space in the output.
    const ProgramResult result = command("hello  first\tsecond ");
    EXPECT_EQ(result.standardOutput, "HELLO.COM:first second\n");
    EXPECT_EQ(result.exitStatus, 7);
}

TEST_F(CommandInterpreterTest, ChoosesTheProgramTheDosWay) {
    struct Case {
        std::vector<std::string> programs;
        std::string word;
        std::string ran;  // the program's name, or "" for none
    };
    // The rows fix the order .com, .exe, bare name, with case ignored throughout. An extension in
    // the typed word overrides that order: pick.exe runs PICK.EXE although PICK.COM is there.
    const Case cases[] = {
        {{"PICK.EXE", "pick.com"}, "Pick", "pick.com"},
        {{"pick.exe", "PICK"}, "pick", "pick.exe"},
        {{"PICK.COM", "PICK.EXE"}, "pick.exe", "PICK.EXE"},
        {{"Tool.Exe"}, "TOOL", "Tool.Exe"},
        {{"tool"}, "tool", "tool"},
        {{"Tool.sh"}, "TOOL.SH", "Tool.sh"},
        {{"OTHER.COM"}, "pick", ""},
    };
    for (const Case& each : cases) {
        // Without emptying the folder, pick.com from the first row would still win in the second.
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path)) {
            fs::remove(entry.path());
        }
        for (const std::string& program : each.programs) {
            writeEcho(program);
        }
        const ProgramResult result = command(each.word + " arg");
        const std::string expected = each.ran.empty() ? "" : each.ran + ":arg\n";
        EXPECT_EQ(result.standardOutput, expected) << each.word;
        EXPECT_EQ(result.exitStatus, each.ran.empty() ? cannotRunStatus : 0) << each.word;
    }
}

TEST_F(CommandInterpreterTest, LooksInTheCurrentFolderThenEachPathFolderInTurn) {
    fs::create_directories("work");
    fs::create_directories("first");
    fs::create_directories("second");
    writeEcho("second/FIND.COM");
    ProgramRun run;
    run.program = builtProgram("command");
    run.arguments = {"/C", "find x"};
    run.workingDir = dir.path / "work";
    // The list starts with a folder that does not exist and an empty entry; the search has to get
    // past both to reach first and second.
    run.setEnvironment = {{"PATH", (dir.path / "missing").string() + "::" + (dir.path / "first").string() + ":" +
                                       (dir.path / "second").string()}};
    EXPECT_EQ(runProgram(run).standardOutput, "FIND.COM:x\n");

    // A folder before another wins whatever the extension order says.
    writeEcho("first/find.exe");
    EXPECT_EQ(runProgram(run).standardOutput, "find.exe:x\n");

    writeEcho("work/FIND.EXE");
    EXPECT_EQ(runProgram(run).standardOutput, "FIND.EXE:x\n");
}

TEST_F(CommandInterpreterTest, ADosProgramRunsTheNativeToolBesideTheInterpreter) {
    fs::create_directories("tools");
    // Copying the interpreter makes tools/diet the native tool beside it, so the echo script
    // answers for the DOS program.
    fs::copy_file(builtProgram("command"), "tools/command");
    writeEcho("tools/diet");
    struct Case {
        std::string program;
        std::string bytes;
        fs::perms mode;
    };
    const Case cases[] = {
        {"DIET.EXE", "MZ\x90 a DOS program", fs::perms::owner_read | fs::perms::owner_write},
        {"Diet.Exe", "MZ even if marked executable", fs::perms::owner_all},
        // A .COM image has no header; not being executable here tells it apart.
        {"diet.com", "\xEB\xFE", fs::perms::owner_read},
    };
    for (const Case& each : cases) {
        // Where file names are case-sensitive these are three separate files, and one left by an
        // earlier row would also match the word Diet.
        fs::remove_all("DIET.EXE");
        fs::remove_all("Diet.Exe");
        fs::remove_all("diet.com");
        writeText(each.program, each.bytes);
        fs::permissions(each.program, each.mode);
        const ProgramResult result = command("Diet -OSprites.m2 -R Sprites.sqz", dir.path / "tools/command");
        EXPECT_EQ(result.standardOutput, "diet:-OSprites.m2 -R Sprites.sqz\n") << each.program;
        EXPECT_EQ(result.exitStatus, 0) << each.program;
    }
}

TEST_F(CommandInterpreterTest, ADosProgramWithoutANativeToolIsABadCommand) {
    fs::create_directories("alone");
    // This folder holds the interpreter and nothing else, so DIET.EXE is found but has no native
    // tool to run in its place.
    fs::copy_file(builtProgram("command"), "alone/command");
    writeText("DIET.EXE", "MZ");
    const ProgramResult result = command("Diet -OSprites.m2", dir.path / "alone/command");
    EXPECT_EQ(result.standardError, "Bad command or file name\n");
    EXPECT_EQ(result.exitStatus, cannotRunStatus);
}

TEST_F(CommandInterpreterTest, AMissingProgramIsABadCommand) {
    writeText("NOTHING.TXT", "");
    // NOTHING.TXT exists, yet neither its bare name nor its full name may count as a program.
    for (const char* line : {"nothing", "Diet -OSprites.m2", "nothing.txt"}) {
        const ProgramResult result = command(line);
        EXPECT_EQ(result.standardOutput, "") << line;
        EXPECT_EQ(result.standardError, "Bad command or file name\n") << line;
        EXPECT_EQ(result.exitStatus, cannotRunStatus) << line;
    }
}

TEST_F(CommandInterpreterTest, ABatchFileIsRefusedInOneLine) {
    writeEcho("SETUP.BAT");
    const ProgramResult result = command("setup");
    // The script is executable and would echo its name, so empty output shows that it did not run.
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.standardError.find("SETUP.BAT"), std::string::npos) << result.standardError;
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
    EXPECT_NE(result.exitStatus, 0);
}

TEST_F(CommandInterpreterTest, NeverHandsTheLineToAShell) {
    // One bracketed line per argument shows where each word begins and ends, which joined output
    // would hide.
    writeText("ARGS.COM", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done\n");
    fs::permissions("ARGS.COM", fs::perms::owner_all);
    const ProgramResult result = command("args a;b $HOME >out \"q r\" `id` *");
    // Blanks alone split the line. Quotes do not group, so "q r" arrives as two words with their
    // quote marks still on.
    EXPECT_EQ(result.standardOutput, "[a;b]\n[$HOME]\n[>out]\n[\"q]\n[r\"]\n[`id`]\n[*]\n");
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(CommandInterpreterTest, PassesTheEnvironmentOn) {
    writeText("ENV.COM", "#!/bin/sh\necho \"$MOK2_PROBE\"\n");
    fs::permissions("ENV.COM", fs::perms::owner_all);
    ProgramRun run;
    run.program = builtProgram("command");
    run.arguments = {"/c", "env"};  // the switch in either case
    run.workingDir = dir.path;
    // The variable is given to the interpreter, so the script can print it only if the interpreter
    // hands its environment on.
    run.setEnvironment = {{"MOK2_PROBE", "inherited"}};
    EXPECT_EQ(runProgram(run).standardOutput, "inherited\n");
}

TEST_F(CommandInterpreterTest, OnlyTheRunSwitchIsUnderstood) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // A missing or unknown switch is an error, while /C with no command, or only blanks, succeeds
    // silently.
    const Case cases[] = {
        {{}, 2},
        {{"hello"}, 2},
        {{"/K", "hello"}, 2},
        {{"/C"}, 0},
        {{"/C", "   "}, 0},
    };
    for (const Case& each : cases) {
        ProgramRun run;
        run.program = builtProgram("command");
        run.arguments = each.arguments;
        run.workingDir = dir.path;
        const ProgramResult result = runProgram(run);
        EXPECT_EQ(result.exitStatus, each.status) << testing::PrintToString(each.arguments);
        EXPECT_EQ(result.standardError.empty(), each.status == 0) << result.standardError;
    }
}

}  // namespace
