// The stand-in command interpreter, run end to end in scratch folders: a copy
// of it in tools/, beside native stand-ins that print their name and words.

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

// The two failures are told apart by status: 127 goes with "Bad command or file name", when no
// program is chosen or it has no native tool, and 126 with the refusal of a file that was found
// but is no DOS program.
constexpr int cannotRunStatus = 127;
constexpr int notRunStatus = 126;

class CommandInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first, because the relative paths below and in the tests are meant to land
        // in the scratch folder.
        dir = enterScratchDir();
        fs::create_directories("tools");
        fs::copy_file(builtProgram("command"), "tools/command");
    }
    void TearDown() override { leaveScratchDir(dir); }

    // A host program that prints its own name and its arguments.
    static void writeEcho(const fs::path& path, std::string_view extra = "") {
        // "$*" joins the arguments with single spaces, so a call with -R x prints "diet:-R x" for
        // tools/diet. `extra` runs after the echo, which lets "exit 7\n" set the status.
        writeText(path, "#!/bin/sh\necho \"" + path.filename().string() + ":$*\"\n" + std::string(extra));
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
    static void writeText(const fs::path& path, std::string_view text) {
        writeFileBytes(path, {text.begin(), text.end()});
    }
    // Two signature letters and 62 zero bytes make 64. The zeros come from the counted
    // constructor, since a literal converted to std::string would end at its first zero.
    static void writeDosProgram(const fs::path& path) { writeText(path, std::string("MZ") + std::string(62, '\0')); }
    // `name` is the file's own spelling on disk, not the word typed on the command line.
    static std::string refusal(const std::string& name) { return name + ": not a DOS program; not run\n"; }
    // Clears one case's files before the next, since a leftover DIET.EXE would compete with
    // Diet.Exe. The tools folder stays because it holds the interpreter and its native tools.
    static void emptyFolder(const fs::path& folder) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() != "tools") fs::remove_all(entry.path());
        }
    }

    // Passes the whole line as a single argument after /C, so splitting it into words is left to
    // the interpreter.
    ProgramResult command(const std::string& line, const fs::path& interpreter = "tools/command") const {
        ProgramRun run;
        run.program = fs::absolute(interpreter);
        run.arguments = {"/C", line};
        run.workingDir = dir.path;
        // With an empty PATH the host's own folders cannot supply a program, so what runs must
        // come from the working folder or from beside the interpreter.
        run.setEnvironment = {{"PATH", ""}};
        return runProgram(run);
    }

    ScratchDir dir;
};

TEST_F(CommandInterpreterTest, ADosProgramRunsTheNativeToolBesideTheInterpreterWithTheOtherWords) {
    // Status 7 differs from 0 and from the interpreter's own 126 and 127, so seeing it proves that
    // the tool's status came through.
    writeEcho("tools/diet", "exit 7\n");
    struct Case {
        std::string program;
        std::string bytes;
        fs::perms mode;
    };
    // The rows vary letter case, extension, signature order and mode. The first and last lack the
    // execute bit, so a DOS program needs no host permission to run.
    const Case cases[] = {
        {"DIET.EXE", "MZ\x90 a DOS program", fs::perms::owner_read | fs::perms::owner_write},
        {"Diet.Exe", "MZ even if marked executable", fs::perms::owner_all},
        {"diet.com", "ZM, the other byte order", fs::perms::owner_read},
    };
    for (const Case& each : cases) {
        emptyFolder(".");
        writeText(each.program, each.bytes);
        fs::permissions(each.program, each.mode);
        // The double space, the tab and the trailing space must not yield empty arguments: one at
        // the end would show as an extra space before the newline.
        const ProgramResult result = command("Diet  -OSprites.m2\t-R Sprites.sqz ");
        EXPECT_EQ(result.standardOutput, "diet:-OSprites.m2 -R Sprites.sqz\n") << each.program;
        EXPECT_EQ(result.exitStatus, 7) << each.program << ": the tool's own status";
    }
}

// What DOS would never run is refused in one line that names the file, and
// nothing of it runs: a game folder from elsewhere cannot run code of its own.
TEST_F(CommandInterpreterTest, AFileThatIsNotADosProgramIsRefusedAndNotRun) {
    // A native tool is present, so the refusal cannot come from a missing one, and the empty
    // output shows that the tool was not started either.
    writeEcho("tools/diet");
    const std::string script = "#!/bin/sh\ntouch ran\n";
    // Split in two because E is a hex digit and would otherwise be read as part of the \x7f
    // escape.
    const std::string elf =
        "\x7f"
        "ELF\x02\x01\x01";
    struct Case {
        const char* program;
        std::string bytes;
    };
    const Case cases[] = {
        {"Diet.exe", script},     {"DIET.EXE", elf},
        {"diet.com", "\xEB\xFE"},  // a .COM image has no header to tell it from anything else
        {"Diet.exe", "M"},        {"Diet.exe", ""},
    };
    for (const Case& each : cases) {
        emptyFolder(".");
        writeText(each.program, each.bytes);
        // Marked executable so that the contents, not a missing permission, are what gets the file
        // refused.
        fs::permissions(each.program, fs::perms::owner_all);
        const ProgramResult result = command("Diet -OSprites.m2 -R Sprites.sqz");
        EXPECT_EQ(result.standardError, refusal(each.program)) << testing::PrintToString(each.bytes);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.exitStatus, notRunStatus);
        EXPECT_FALSE(fs::exists("ran"));
    }
}

// Which file a word names; the files are host scripts, so the refusal names
// the one chosen, and none of them ever runs.
TEST_F(CommandInterpreterTest, ChoosesTheProgramTheDosWay) {
    struct Case {
        std::vector<std::string> programs;
        std::string word;
        std::string chosen;  // "" for none
    };
    // Without a typed extension, .com wins over .exe whatever the letter case: "Pick" matches both
    // files in the first row and picks pick.com. A typed extension is binding, so pick.com does
    // not fall back to pick.bat.
    const Case cases[] = {
        {{"PICK.EXE", "pick.com"}, "Pick", "pick.com"},
        {{"pick.exe", "PICK"}, "pick", "pick.exe"},
        {{"PICK.COM", "PICK.EXE"}, "pick.exe", "PICK.EXE"},
        {{"Tool.Exe"}, "TOOL", "Tool.Exe"},
        {{"pick.bat"}, "pick.com", ""},
        // A file without a DOS program's extension is no program at all.
        {{"tool"}, "tool", ""},
        {{"Tool.sh"}, "TOOL.SH", ""},
        {{"OTHER.COM"}, "pick", ""},
    };
    for (const Case& each : cases) {
        emptyFolder(".");
        for (const std::string& program : each.programs) {
            writeEcho(program);
        }
        const ProgramResult result = command(each.word + " arg");
        EXPECT_EQ(result.standardOutput, "") << each.word;
        EXPECT_EQ(result.standardError, each.chosen.empty() ? "Bad command or file name\n" : refusal(each.chosen))
            << each.word;
        EXPECT_EQ(result.exitStatus, each.chosen.empty() ? cannotRunStatus : notRunStatus) << each.word;
    }
}

TEST_F(CommandInterpreterTest, LooksInTheCurrentFolderThenEachPathFolderInTurn) {
    for (const char* folder : {"work", "first", "second"}) fs::create_directories(folder);
    writeEcho("second/FIND.COM");
    ProgramRun run;
    run.program = fs::absolute("tools/command");
    run.arguments = {"/C", "find x"};
    run.workingDir = dir.path / "work";
    // The list holds a missing folder and an empty entry (the double colon) ahead of the real
    // ones; neither may end the search before it reaches `second`.
    run.setEnvironment = {{"PATH", (dir.path / "missing").string() + "::" + (dir.path / "first").string() + ":" +
                                       (dir.path / "second").string()}};
    EXPECT_EQ(runProgram(run).standardError, refusal("FIND.COM"));

    // A folder before another wins whatever the extension order says.
    writeEcho("first/find.exe");
    EXPECT_EQ(runProgram(run).standardError, refusal("find.exe"));

    // The earlier files stay in place, so this one must win over both PATH folders.
    writeEcho("work/FIND.EXE");
    EXPECT_EQ(runProgram(run).standardError, refusal("FIND.EXE"));
}

// The file is found and has a valid signature, yet the outcome is the one for an unknown command,
// 127 rather than 126.
TEST_F(CommandInterpreterTest, ADosProgramWithoutANativeToolIsABadCommand) {
    writeDosProgram("DIET.EXE");
    const ProgramResult result = command("Diet -OSprites.m2");
    EXPECT_EQ(result.standardError, "Bad command or file name\n");
    EXPECT_EQ(result.exitStatus, cannotRunStatus);
}

TEST_F(CommandInterpreterTest, AMissingProgramIsABadCommand) {
    // The file exists, so "nothing" must not match it by its stem, nor "nothing.txt" by its full
    // name.
    writeText("NOTHING.TXT", "");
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
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.standardError.find("SETUP.BAT"), std::string::npos) << result.standardError;
    // One newline in all means a single, terminated line.
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
    EXPECT_NE(result.exitStatus, 0);
}

TEST_F(CommandInterpreterTest, NeverHandsTheLineToAShell) {
    // Brackets around each argument make the word boundaries visible, which "$*" would hide.
    writeText("tools/args", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done\n");
    fs::permissions("tools/args", fs::perms::owner_all);
    writeDosProgram("ARGS.COM");
    // Quotes do not group: "q r" arrives as two words, each keeping its quote mark. A shell would
    // also have expanded $HOME, the backquotes and the star, and split the line at the semicolon.
    const ProgramResult result = command("args a;b $HOME >out \"q r\" `id` *");
    EXPECT_EQ(result.standardOutput, "[a;b]\n[$HOME]\n[>out]\n[\"q]\n[r\"]\n[`id`]\n[*]\n");
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(CommandInterpreterTest, PassesTheEnvironmentOn) {
    writeText("tools/env", "#!/bin/sh\necho \"$MOK2_PROBE\"\n");
    fs::permissions("tools/env", fs::perms::owner_all);
    writeDosProgram("ENV.COM");
    ProgramRun run;
    run.program = fs::absolute("tools/command");
    run.arguments = {"/c", "env"};  // the switch in either case
    run.workingDir = dir.path;
    // The variable is set on the interpreter alone, so the tool can print it only if the
    // interpreter hands its environment down.
    run.setEnvironment = {{"MOK2_PROBE", "inherited"}};
    EXPECT_EQ(runProgram(run).standardOutput, "inherited\n");
}

TEST_F(CommandInterpreterTest, OnlyTheRunSwitchIsUnderstood) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // Status 2 covers a missing or different switch, while /C with no line or a blank one succeeds
    // and does nothing.
    const Case cases[] = {
        {{}, 2}, {{"hello"}, 2}, {{"/K", "hello"}, 2}, {{"/C"}, 0}, {{"/C", "   "}, 0},
    };
    for (const Case& each : cases) {
        ProgramRun run;
        run.program = builtProgram("command");
        run.arguments = each.arguments;
        run.workingDir = dir.path;
        const ProgramResult result = runProgram(run);
        EXPECT_EQ(result.exitStatus, each.status) << testing::PrintToString(each.arguments);
        // Checks both directions: a failure must print a message and a success must stay silent.
        EXPECT_EQ(result.standardError.empty(), each.status == 0) << result.standardError;
    }
}

}  // namespace
