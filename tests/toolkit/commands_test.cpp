// The toolkit's command line as scripts meet it, through the real program:
// help and version, usage errors (status 2), file and data failures (status
// 1), and nothing half-written or left behind.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dos/diet/diet_codec.h"
#include "dos/rules/mok2_version.h"
#include "formats/image_formats.h"
#include "sprites/catalogue.h"
#include "support/run_program.h"
#include "support/running_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"
#include "toolkit/folder_safety_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the built mok2dump as a child process inside a throwaway folder and judges it by what a
// script could see: exit status, the two output streams and the files left on disk. The fixture
// makes that folder the current one and puts a small game folder of pattern data in it, so a
// relative name means the same file to the test and to the program. A test first spoils or extends
// the folder, then runs a command, then compares messages and folder listings. The tables of cases
// share one folder, so a case that leaves something behind shows up in a later check. The last
// test stands outside the fixture and compares the toolkit's export with the viewer's.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Names are kept relative to the folder asked for, so listing(".") gives "game/Mok2.pal"
        // and listing("game") gives "Mok2.pal". Folders are listed as well as files, which is why
        // "game" itself appears in the expected lists.
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    // Directory iteration has no promised order; sorting is what lets a listing be compared with a
    // literal list or with an earlier listing.
    std::sort(names.begin(), names.end());
    return names;
}

// A message a terminal shows on a line or two, not a page of digits.
constexpr std::size_t shortLine = 200;

// Counts newline characters, not stretches of text: a message without its final newline counts 0,
// so a check for 1 also asks that the line is ended.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// GoogleTest makes a new fixture object for each test, with SetUp before and TearDown after, so a
// test may delete or damage the game folder without harming the next one. The tables inside a
// single test get no such reset.
class ToolkitCommands : public ::testing::Test {
protected:
    // The scratch folder must be entered first: the names below are relative and would otherwise
    // land wherever the test program was started.
    void SetUp() override {
        scratch = enterScratchDir();
        fs::create_directory("game");
        // The sprite data is stored packed, so a command that reads it has to unpack it first. The
        // damage cases further down rely on this.
        writeFileBytes("game/Sprites.sqz", diet::compressToFile(patternSpriteData()));
        writeFileBytes("game/Mok2.pal", patternPaletteFile());
    }
    void TearDown() override { leaveScratchDir(scratch); }

    // Runs mok2dump to its end with the scratch folder as working directory, so "-C game" and "-o
    // out" name the same files the test then reads. Tests that need standard input, a size limit
    // or a terminal build their own ProgramRun instead.
    ProgramResult toolkit(std::vector<std::string> arguments) {
        ProgramRun run;
        run.program = builtProgram("mok2dump");
        run.arguments = std::move(arguments);
        run.workingDir = scratch.path;
        return runProgram(run);
    }
    ScratchDir scratch;
};

// With no command, mok2dump becomes the viewer's own program, found beside
// it; without one there, it says so in a line with the shell's status for a
// command that cannot be started, and nothing of the game folder changes.
TEST_F(ToolkitCommands, NoCommandHandsOverToTheViewerOrSaysWhyNot) {
    fs::create_directory("alone");
    // The copy sits in a folder of its own, so the search beside the program finds no viewer,
    // although the built one has its viewer next to it.
    fs::copy_file(builtProgram("mok2dump"), "alone/mok2dump");
    ProgramRun run;
    run.program = scratch.path / "alone/mok2dump";
    // The working directory is the game folder itself, so a stray file written under a relative
    // name would show in the listing below.
    run.workingDir = scratch.path / "game";
    const ProgramResult alone = runProgram(run);
    EXPECT_EQ(alone.exitStatus, 127);
    EXPECT_EQ(alone.standardError, "mok2dump: cannot start the viewer " + (scratch.path / "alone/mok2view").string() +
                                       ": No such file or directory\n");
    EXPECT_EQ(listing("game"), (std::vector<std::string>{"Mok2.pal", "Sprites.sqz"}));

    // Beside its viewer it shows the viewer's own first check: no Diet.exe here.
    run.program = builtProgram("mok2dump");
    run.standardInput = "x";
    const ProgramResult handedOver = runProgram(run);
    // Only the text is checked here, not the exit status: seeing the viewer's own message is the
    // proof that the viewer was started.
    EXPECT_NE(handedOver.standardOutput.find("Can't find Diet.exe."), std::string::npos) << handedOver.standardOutput;
}

TEST_F(ToolkitCommands, HelpAndVersionGoToStandardOutputWithStatus0) {
    // Each text in shows must appear in the help and each in hides must not. The hides column
    // keeps one command's help from offering another's options: list --help may not mention
    // --scale, for example.
    struct HelpCase {
        std::vector<std::string> arguments;
        std::vector<std::string> shows;
        std::vector<std::string> hides;
    };
    const HelpCase cases[] = {
        {{"--help"}, {"list", "export", "palettes", "sheet", "--json", "--scale", "--padding", "gpl"}, {}},
        {{"-h"}, {"list", "export", "palettes", "sheet", "--transparent"}, {}},
        {{"list", "--help"}, {"-C DIR", "--json"}, {"--scale"}},
        {{"export", "--help"},
         {"-o OUT", "--format", "--palette", "--sprites", "--transparent", "--scale"},
         {"--width"}},
        {{"palettes", "-h"}, {"-o OUT", "gpl|pal|act|png|hex|txt|all"}, {"--sprites"}},
        {{"sheet", "--help"}, {"-o FILE.png", "--width", "--padding", "--transparent"}, {"--scale"}},
    };
    for (const HelpCase& c : cases) {
        const ProgramResult result = toolkit(c.arguments);
        EXPECT_EQ(result.exitStatus, 0) << c.arguments[0];
        EXPECT_EQ(result.standardError, "");
        for (const std::string& text : c.shows) {
            EXPECT_NE(result.standardOutput.find(text), std::string::npos) << c.arguments[0] << " shows " << text;
        }
        for (const std::string& text : c.hides) {
            EXPECT_EQ(result.standardOutput.find(text), std::string::npos) << c.arguments[0] << " hides " << text;
        }
    }
    const ProgramResult version = toolkit({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput, "mok2dump " + std::string(mok2Version) + "\n");
    // Lists the whole scratch folder after all the runs above, so a file made by any of them would
    // appear here.
    EXPECT_EQ(listing("."), (std::vector<std::string>{"game", "game/Mok2.pal", "game/Sprites.sqz"}));
}

TEST_F(ToolkitCommands, UsageErrorsSayWhatWasWrongInOneLineWithStatus2AndTouchNothing) {
    // The expected wording is built from the same format table the program's refusals list, so a
    // new format that can do transparency or scaling changes both sides together.
    const std::string transparentFor = "--transparent is for " + imageFormatNamesThat(&ImageFormatCan::transparency);
    const std::string scaleFor = "--scale is for " + imageFormatNamesThat(&ImageFormatCan::scale);
    // The says text is a part of the message, not all of it; the loop below checks what the
    // messages have in common.
    struct UsageCase {
        std::vector<std::string> arguments;
        std::string says;
    };
    // Many values sit just past an edge: sprites run 0 to 459, so 460 is the first refused. The
    // very large numbers catch narrowing: 4294967344 is 2^32 + 48, which cut to 32 bits would pass
    // as a cell 48 wide, and 4294967297 would pass as 1. Paths such as "elsewhere/../game/sub"
    // have to be resolved before they are compared with the game folder, since their text does not
    // begin with it. A \xFF byte in a name must come back in the message as the four plain
    // characters \xFF.
    const UsageCase cases[] = {
        {{"frobnicate"}, "frobnicate"},
        {{"--bogus"}, "--bogus"},
        {{"export", "-C", "game"}, "-o"},
        {{"export", "-C", "game", "-o", "out", "--palette", "10"}, "--palette"},
        {{"export", "-C", "game", "-o", "out", "--sprites", "3-1"}, "3-1"},
        {{"export", "-C", "game", "-o", "out", "--sprites", "460"}, "460"},
        {{"export", "-C", "game", "-o", "out", "--sprites", ""}, "--sprites: an empty list"},
        {{"sheet", "-C", "game", "-o", "s.png", "--sprites", ""}, "--sprites: an empty list"},
        {{"export", "-C", "game", "-o", "out", "--scale", "17"}, "--scale"},
        {{"export", "-C", "game", "-o", "out", "--scale", "0"}, "--scale"},
        {{"export", "-C", "game", "-o", "out", "--format", "jpeg"}, "jpeg"},
        {{"export", "-C", "game", "-o", "out", "--transparent", "16"}, "--transparent"},
        // Each format's row says what it can do, and the refusals list the rows that can.
        {{"export", "-C", "game", "-o", "out", "--format", "bmp", "--transparent", "3"},
         transparentFor + " files, not bmp ones, which are written as the viewer writes them"},
        {{"export", "-C", "game", "-o", "out", "--format", "bmp", "--scale", "2"}, scaleFor + " files"},
        {{"export", "-C", "game", "-o", "out", "--format", "ppm", "--transparent", "3"},
         transparentFor + " files, not ppm ones;"},
        {{"sheet", "-C", "game", "-o", "s.ppm", "--transparent", "3"}, transparentFor + " files, not ppm ones;"},
        {{"export", "-C", "game", "-o", "out", "stray"}, "stray"},
        {{"palettes", "-C", "game", "-o", "out", "--format", "xcf"}, "xcf"},
        {{"palettes", "-C", "game", "-o", "out", "--palette", "all9"}, "all9"},
        {{"sheet", "-C", "game", "-o", "s.png", "--palette", "all"}, "'all' is not a palette number 0 to 9;"},
        {{"sheet", "-C", "game", "-o", "s.png", "--width", "64"}, "--width"},
        // A sheet's name says what it is.
        {{"sheet", "-C", "game", "-o", "s.json"}, "-o s.json: a sheet is a picture file; name it FILE.png, FILE.bmp"},
        {{"sheet", "-C", "game", "-o", "sheet"}, "-o sheet: a sheet is a picture file"},
        // A name the atlas or tileset could not give back as it is.
        {{"sheet", "-C", "game", "-o", "s\xFF.png"}, "-o s\\xFF.png: the atlas cannot name the sheet \"s\\xFF.png\""},
        {{"sheet", "-C", "game", "-o", "s.png", "--grid", "--tileset", "t\xFF.tsx"},
         "--tileset t\\xFF.tsx: the tileset cannot be named \"t\\xFF\": not UTF-8 text"},
        {{"sheet", "-C", "game", "-o", "d\xFF/s.png", "--grid", "--tileset", "t.tsx"},
         "--tileset t.tsx: the tileset cannot name the sheet \"d\\xFF/s.png\""},
        // Every number is read whole and in range, never as some other number.
        {{"sheet", "-C", "game", "-o", "s.png", "--grid", "--cell", "4294967344x40"},
         "--cell: '4294967344x40' is not a cell size WxH"},
        {{"sheet", "-C", "game", "-o", "s.png", "--grid", "--cell", "4294967297x40"},
         "--cell: '4294967297x40' is not a cell size WxH"},
        {{"sheet", "-C", "game", "-o", "s.png", "--grid", "--cell", "40x+40"}, "--cell: '40x+40' is not a cell size"},
        {{"sheet", "-C", "game", "-o", "s.png", "--width", "0x200"},
         "--width: '0x200' is not a whole number 1 to 16384"},
        {{"sheet", "-C", "game", "-o", "s.png", "--padding", " 2"}, "--padding: ' 2' is not a whole number 0 to 256"},
        {{"export", "-C", "game", "-o", "out", "--transparent", "0x3"}, "--transparent: '0x3' is not a whole number 0"},
        {{"export", "-C", "game", "-o", "out", "--scale", "2.0"}, "--scale: '2.0' is not a whole number 1 to 16"},
        {{"undo", "-C", "game", "--to", ""}, "--to: '' is not a whole number, 0 or more"},
        {{"undo", "-C", "game", "--to", "0x3"}, "--to: '0x3' is not a whole number, 0 or more"},
        {{"undo", "-C", "game", "--to", "4294967297"}, "--to: '4294967297' is not a whole number, 0 or more"},
        {{"import", "-C", "game", "--max-difference", "nan", "x.png"},
         "--max-difference: 'nan' is not a colour difference above 0"},
        {{"import", "-C", "game", "--max-difference", "0", "x.png"},
         "--max-difference: '0' is not a colour difference above 0"},
        {{"import", "-C", "game", "--max-difference", "1e999", "x.png"}, "--max-difference: '1e999' is not"},
        {{"list", "-C", "game", "--csv"}, "--csv"},
        {{"import", "-C", "game"}, "mok2dump: import: name the pictures"},
        // The game folder is the import commands' alone.
        {{"export", "-C", "game", "-o", "game"}, "game folder"},
        {{"palettes", "-C", "game", "-o", "game/../game/"}, "game folder"},
        {{"sheet", "-C", "game", "-o", "game/s.png"}, "game folder"},
        {{"export", "-C", "game", "-o", "game/sub"}, "-o game/sub: that is inside the game folder"},
        {{"palettes", "-C", "game", "-o", "game/sub/deeper"}, "inside the game folder"},
        {{"sheet", "-C", "game", "-o", "game/sub/s.png"}, "inside the game folder"},
        {{"export", "-C", "game", "-o", "elsewhere/../game/sub"}, "inside the game folder"},
    };
    for (const UsageCase& c : cases) {
        const ProgramResult result = toolkit(c.arguments);
        const std::string& said = result.standardError;
        EXPECT_EQ(result.exitStatus, 2) << said;
        EXPECT_EQ(lineCount(said), 1u) << said;
        EXPECT_LT(said.size(), shortLine) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("mok2dump --help"), std::string::npos) << said;
        // Nothing may reach standard output on a usage error, so a script reading it through a
        // pipe does not take a message for data.
        EXPECT_EQ(result.standardOutput, "");
    }
    // Checked once after the loop for all cases together; a failure here shows what was left
    // behind but not which case left it.
    EXPECT_EQ(listing("."), (std::vector<std::string>{"game", "game/Mok2.pal", "game/Sprites.sqz"}));
    // The listing compares names alone, so the contents are compared too. Packing the same data
    // again must give the same bytes for this to hold.
    EXPECT_EQ(readFileBytes("game/Sprites.sqz"), diet::compressToFile(patternSpriteData()));
    EXPECT_EQ(readFileBytes("game/Mok2.pal"), patternPaletteFile());
}

TEST_F(ToolkitCommands, EveryCommandChecksPaletteNumbersInOneWordingNamingWhatItTakes) {
    // Commands that work with one palette get this wording; export and palettes, which also take
    // the word all, get the next one. So "all" is an error for sheet but not for export.
    const std::string oneNumber = "is not a palette number 0 to 9; see mok2dump --help\n";
    const std::string numberOrAll = "is not a palette number 0 to 9, or all; see mok2dump --help\n";
    // Here the says text completes the whole line, and the check is for equality, so a change of
    // one word or space in the program fails it. The "-1" case also shows that a value beginning
    // with a dash is still read as the option's value.
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"sheet", "-C", "game", "-o", "s.png", "--palette", "12"}, "sheet: --palette: '12' " + oneNumber},
        {{"sheet", "-C", "game", "-o", "s.png", "--palette", "all"}, "sheet: --palette: 'all' " + oneNumber},
        {{"import", "-C", "game", "--palette", "12", "S042P3.png"}, "import: --palette: '12' " + oneNumber},
        {{"import", "-C", "game", "--palette", "x", "S042P3.png"}, "import: --palette: 'x' " + oneNumber},
        {{"import-palette", "-C", "game", "--palette", "12", "p.gpl"}, "import-palette: --palette: '12' " + oneNumber},
        {{"export", "-C", "game", "-o", "out", "--palette", "12"}, "export: --palette: '12' " + numberOrAll},
        {{"palettes", "-C", "game", "-o", "out", "--palette", "-1"}, "palettes: --palette: '-1' " + numberOrAll},
    };
    for (const auto& c : cases) {
        // Adds the command's arguments to a failure inside this scope; without it the message
        // would not tell which case failed.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ProgramResult result = toolkit(c.arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardError, "mok2dump: " + c.says);
    }
}

TEST_F(ToolkitCommands, FileAndDataFailuresNameTheFileWithStatus1AndWriteNothing) {
    // The make step spoils a fresh game folder or blocks the output, and names is a text the error
    // must contain so that the user knows which file to look at.
    struct FailureCase {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> arguments;
        std::string names;
    };
    const FailureCase cases[] = {
        {"missing folder", [] {}, {"export", "-C", "nowhere", "-o", "out"}, "nowhere"},
        {"missing archive",
         [] { fs::remove("game/Sprites.sqz"); },
         {"export", "-C", "game", "-o", "out"},
         "Sprites.sqz"},
        {"damaged archive",
         [] {
             std::vector<std::uint8_t> archive = readFileBytes("game/Sprites.sqz");
             // Flips one bit a third of the way in. The length stays the same, so the damage can
             // be noticed only from the contents.
             archive[archive.size() / 3] ^= 0x01;
             writeFileBytes("game/Sprites.sqz", archive);
         },
         {"export", "-C", "game", "-o", "out"},
         "Sprites.sqz: damaged"},
        {"missing palette", [] { fs::remove("game/Mok2.pal"); }, {"sheet", "-C", "game", "-o", "out.png"}, "Mok2.pal"},
        {"output is a file", [] { writeFileBytes("out", {1}); }, {"export", "-C", "game", "-o", "out"}, "out"},
        {"output under a file", [] { writeFileBytes("out", {1}); }, {"palettes", "-C", "game", "-o", "out/p"}, "out/p"},
        {"sheet under a file",
         [] { writeFileBytes("out", {1}); },
         {"sheet", "-C", "game", "-o", "out/s.png"},
         "out: cannot make the folder"},
        {"list of a damaged folder",
         [] {
             writeFileBytes("game/Sprites.sqz", {'d', 'l', 'z'});
         },
         {"list", "-C", "game"},
         "Sprites.sqz"},
    };
    for (const FailureCase& c : cases) {
        // Each case starts from an intact folder, since the one before may have removed a file or
        // left a plain file called out. remove_all accepts a name that does not exist, so the
        // first round needs no special case.
        fs::remove_all("game");
        fs::remove_all("out");
        fs::create_directory("game");
        writeFileBytes("game/Sprites.sqz", diet::compressToFile(patternSpriteData()));
        writeFileBytes("game/Mok2.pal", patternPaletteFile());
        c.make();
        // Taken after make and before the run, so the comparison below shows the program's own
        // changes and not the damage done on purpose.
        const std::vector<std::string> before = listing(".");
        const ProgramResult result = toolkit(c.arguments);
        const std::string& said = result.standardError;
        EXPECT_EQ(result.exitStatus, 1) << c.what << ": " << said;
        EXPECT_EQ(lineCount(said), 1u) << c.what << ": " << said;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the program's name.
        EXPECT_EQ(said.rfind("mok2dump: ", 0), 0u) << c.what << ": " << said;
        EXPECT_NE(said.find(c.names), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(result.standardOutput, "") << c.what;
        EXPECT_EQ(listing("."), before) << c.what;
    }
}

TEST_F(ToolkitCommands, ALinkAtAnOutputsNameIsReplacedNeverWrittenThrough) {
    fs::create_directory("out");
    writeFileBytes("victim", {1, 2, 3});
    // Writing to /dev/full fails with "no space left", so following this link would turn the run
    // into a failure. The next two links show the other ways to go wrong: changing an existing
    // file, and creating one where a dangling link points. Link targets are relative to the out
    // folder, so "../victim" is the file made above.
    fs::create_symlink("/dev/full", "out/S001P3.png");
    fs::create_symlink("../victim", "out/S001P4.png");
    fs::create_symlink("../made-elsewhere.png", "out/S001P5.png");
    const ProgramResult result = toolkit({"export", "-C", "game", "-o", "out", "--sprites", "1"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    for (const char* name : {"S001P3.png", "S001P4.png", "S001P5.png"}) {
        // symlink_status looks at the name itself; plain status would follow a link and could
        // report a regular file while the link was still there.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path("out") / name))) << name;
        const std::vector<std::uint8_t> bytes = readFileBytes(fs::path("out") / name);
        // The size test comes first, so the indexes after it are valid even for an empty file.
        // Bytes 1 to 3 of a PNG file are its letters.
        EXPECT_TRUE(bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') << name;
    }
    EXPECT_EQ(readFileBytes("victim"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(fs::exists("made-elsewhere.png"));
    // One sprite is exported in ten palettes, P0 to P9. The three links are replaced under their
    // own names, so they add nothing to the count.
    EXPECT_EQ(listing("out").size(), 10u) << "no temporary is left";
}

// Going over the size limit raises a signal that by default kills the process. When the signal is
// ignored, the write fails with "File too large" instead, and the program can report it and tidy
// up.
TEST_F(ToolkitCommands, AFileSizeLimitIsAFailedWriteNotAKill) {
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    run.arguments = {"export", "-C", "game", "-o", "out", "--format", "bmp"};
    run.workingDir = scratch.path;
    run.fileSizeLimit = 1024;  // smaller than the larger sprites' files
    const ProgramResult result = runProgram(run);
    EXPECT_EQ(result.exitStatus, 1) << "-1 means the limit's signal killed it";
    EXPECT_EQ(lineCount(result.standardError), 1u) << result.standardError;
    EXPECT_NE(result.standardError.find("File too large"), std::string::npos) << result.standardError;
    // Every file left is whole: none is cut at the limit.
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    for (const auto& entry : fs::directory_iterator("out")) {
        // Takes the sprite number from the name: characters 1 to 3 of "S042P3.bmp" are "042",
        // which stoi reads as decimal 42.
        const int sprite = std::stoi(entry.path().filename().string().substr(1, 3));
        // A whole file is 118 bytes plus the sprite's own byte count. Under the limit of 1024 that
        // leaves room for sprites of up to 906 bytes; a file cut at the limit would not match its
        // sprite's size.
        EXPECT_EQ(fs::file_size(entry.path()), 118u + static_cast<std::uintmax_t>(spriteByteCount(catalogue[sprite])))
            << entry.path();
    }
}

TEST_F(ToolkitCommands, CtrlCDuringAnExportLeavesNoFileCutShort) {
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    // The largest scale makes the export slow enough for the interrupt to arrive while files are
    // still being written.
    run.arguments = {"export", "-C", "game", "-o", "out", "--scale", "16"};
    run.workingDir = scratch.path;
    // The program needs a real terminal here, because it is the terminal that turns the typed
    // Ctrl+C character into an interrupt signal.
    RunningProgram program = startOnTerminal(run, scratch.path / "export");
    // Ctrl+C once the files are coming, while the workers are writing.
    const auto filesSoFar = [] {
        std::error_code none;
        return fs::exists("out", none) ? std::distance(fs::directory_iterator("out"), fs::directory_iterator{}) : 0;
    };
    // With WNOHANG, waitpid returns 0 while the child is still running, so the loop also ends if
    // the export finishes or fails before 50 files exist, and the test cannot hang here.
    while (filesSoFar() < 50 && waitpid(program.pid, nullptr, WNOHANG) == 0) {
        usleep(1000);
    }
    typeAt(program, "\x03");
    const ProgramResult result = finishProgram(program, 60);
    // A status of -1 means a signal ended the program; 0 means the export won the race and
    // finished first. Both are accepted, since the timing cannot be fixed.
    EXPECT_TRUE(result.exitStatus == -1 || result.exitStatus == 0) << result.standardError;
    // A PNG file ends with an empty IEND chunk, so its last eight bytes are the chunk's name and a
    // checksum that is the same in each file.
    const std::string pngEnd = std::string("IEND\xAE\x42\x60\x82", 8);
    for (const fs::directory_entry& file : fs::directory_iterator("out")) {
        const std::vector<std::uint8_t> bytes = readFileBytes(file.path());
        // Taking the smaller of the two sizes keeps the start of the range inside the file: a
        // 3-byte file gives a 3-character ending, which simply compares unequal. Whatever is in
        // the folder is checked, so a half-written temporary fails too.
        const std::string ending(bytes.end() - static_cast<std::ptrdiff_t>(std::min(bytes.size(), pngEnd.size())),
                                 bytes.end());
        EXPECT_EQ(ending, pngEnd) << file.path() << " is cut short (" << bytes.size() << " bytes)";
    }
}

TEST_F(ToolkitCommands, OutputThatCannotBeWrittenIsAFailure) {
    for (const std::string command : {"list -C game", "list -C game --json", "--help", "--version"}) {
        ProgramRun run;
        run.program = "/bin/sh";
        // The argument after the script becomes $0, so the program's path needs no quoting inside
        // the script text. exec replaces the shell, so the status seen is mok2dump's own.
        run.arguments = {"-c", "exec \"$0\" " + command + " >/dev/full", builtProgram("mok2dump").string()};
        run.workingDir = scratch.path;
        const ProgramResult result = runProgram(run);
        EXPECT_EQ(result.exitStatus, 1) << command;
        EXPECT_EQ(result.standardError, "mok2dump: standard output: No space left on device\n") << command;
    }
}

TEST_F(ToolkitCommands, ASheetWhoseAtlasCannotBeWrittenIsRemovedToo) {
    // The atlas takes its name from the sheet, so sheet.png goes with sheet.json. A folder at that
    // name makes writing the atlas fail, and the picture must not be left without it.
    fs::create_directory("sheet.json");
    const ProgramResult result = toolkit({"sheet", "-C", "game", "-o", "sheet.png"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("sheet.json"), std::string::npos) << result.standardError;
    EXPECT_FALSE(fs::exists("sheet.png"));
}

// The palette files are one result: when one of them cannot be written (a
// folder at its name), every one is left as the run before made it, and no
// temporary is left.
TEST_F(ToolkitCommands, ThePaletteFilesArePutInPlaceAllOrNone) {
    // The first run must succeed, since its files are what the failed second run is expected to
    // leave alone; ASSERT stops the test here if it does not.
    ASSERT_EQ(toolkit({"palettes", "-C", "game", "-o", "pal"}).exitStatus, 0);
    std::vector<std::uint8_t> bank = readFileBytes("game/Mok2.pal");
    // Changes every byte of the bank, so the second run would write different palette files. With
    // the same colours a replaced file could not be told from an untouched one.
    for (std::uint8_t& byte : bank) byte = std::uint8_t(byte ^ 0x3C);
    writeFileBytes("game/Mok2.pal", bank);
    fs::remove("pal/palette3.hex");
    fs::create_directory("pal/palette3.hex");
    // Taken after the bank was changed and the folder put in the way, so a difference later can
    // come only from the second run.
    const auto before = everything(".");
    const ProgramResult result = toolkit({"palettes", "-C", "game", "-o", "pal"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "mok2dump: pal/palette3.hex: Is a directory\n");
    // The comparison is done inside EXPECT_TRUE, so a failure prints the note and not the contents
    // of every file.
    EXPECT_TRUE(everything(".") == before) << "every file as the run before left it, no temporary";
}

TEST_F(ToolkitCommands, ListNeedsOnlyTheSpriteData) {
    fs::remove("game/Mok2.pal");
    const ProgramResult result = toolkit({"list", "-C", "game"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(lineCount(result.standardOutput), 1u + spriteCount);
}

TEST_F(ToolkitCommands, ListGivesEverySpriteAsTextAndAsJson) {
    SpriteCatalogue catalogue;
    // The catalogue is built here without reading the game folder, so the expected sizes and
    // offsets do not come from the output being tested.
    buildCatalogue(catalogue);
    const ProgramResult text = toolkit({"list", "-C", "game"});
    ASSERT_EQ(text.exitStatus, 0) << text.standardError;
    EXPECT_EQ(lineCount(text.standardOutput), 1u + spriteCount) << "a heading, then one row per sprite";
    const SpriteEntry& last = catalogue[lastSpriteIndex];
    // Starting the search at size - 2 steps over the final newline and finds the one before the
    // last row: in "h\n1 2\n", of size 6, it starts at 4 and stops at 1. The newline this leaves
    // in front is skipped as white space when the numbers are read.
    std::istringstream lastRow(
        text.standardOutput.substr(text.standardOutput.rfind('\n', text.standardOutput.size() - 2)));
    // Reading stops at the first thing that is not a number, so a word among the columns would
    // shorten the list and fail the comparison.
    std::vector<long> fields{std::istream_iterator<long>(lastRow), std::istream_iterator<long>()};
    EXPECT_EQ(fields,
              (std::vector<long>{lastSpriteIndex, last.width, last.height, last.offset, spriteByteCount(last)}));

    const ProgramResult json = toolkit({"list", "-C", "game", "--json"});
    ASSERT_EQ(json.exitStatus, 0) << json.standardError;
    // parse throws on anything that is not a single JSON value, so a heading or a stray message on
    // standard output fails the test.
    const nlohmann::json rows = nlohmann::json::parse(json.standardOutput);
    // Must stop the test if the count is wrong, because the loop below indexes rows by sprite
    // number.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(spriteCount));
    for (int sprite = 0; sprite < spriteCount; ++sprite) {
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprite)];
        const nlohmann::json& row = rows[static_cast<std::size_t>(sprite)];
        EXPECT_EQ(row["sprite"], sprite);
        EXPECT_EQ(row["width"], entry.width);
        EXPECT_EQ(row["height"], entry.height);
        EXPECT_EQ(row["offset"], entry.offset);
        EXPECT_EQ(row["bytes"], spriteByteCount(entry));
    }
}

// The demo folder as mok2demo makes it; the viewer's A in one copy, the
// toolkit's BMP export from the other, which it must leave as it was.
TEST(ToolkitExport, BmpFilesEqualTheViewersExportByteForByte) {
    // This test has no fixture, so it enters and leaves its scratch folder itself, and its game
    // folder comes from mok2demo and not from the pattern data.
    ScratchDir scratch = enterScratchDir();
    ProgramRun make;
    make.program = builtProgram("mok2demo");
    make.arguments = {"game"};
    ASSERT_EQ(runProgram(make).exitStatus, 0);
    // The viewer writes its files into the folder it runs in, so it gets a copy; the toolkit then
    // reads a folder the viewer has not touched.
    fs::copy("game", "viewer");
    const std::vector<std::string> gameBefore = listing("game");

    const ProgramResult viewer = runViewerIn("viewer", "A\x1b");
    ASSERT_EQ(viewer.exitStatus, 0) << viewer.standardError;
    ProgramRun exportRun;
    exportRun.program = builtProgram("mok2dump");
    exportRun.arguments = {"export", "-C", "game", "-o", "out", "--format", "bmp"};
    const ProgramResult exported = runProgram(exportRun);
    ASSERT_EQ(exported.exitStatus, 0) << exported.standardError;
    EXPECT_EQ(exported.standardError, "") << "no progress bar when standard error is not a terminal";

    std::vector<std::string> files = listing("out");
    // 460 sprites in 10 palettes each make 4600 files.
    ASSERT_EQ(files.size(), 4600u);
    for (const std::string& name : files) {
        // Goes by the names in out, so the game's own files in the viewer folder are not compared.
        // ASSERT stops at the first difference; one fault in the format could otherwise report
        // thousands of files.
        ASSERT_EQ(readFileBytes("out/" + name), readFileBytes("viewer/" + name)) << name;
    }
    EXPECT_EQ(listing("game"), gameBefore) << "no Sprites.m2 made or deleted";
    leaveScratchDir(scratch);
}

}  // namespace
