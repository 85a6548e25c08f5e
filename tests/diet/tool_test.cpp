// The `diet` executable in a scratch folder: both directions, the command
// line's forms, and refusals that leave no output and the input untouched.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "diet/sample_data.h"
#include "diet/test_bytes.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/format.h"
#include "dos/rules/mok2_version.h"
#include "support/signal_process.h"
#include "support/wait_until.h"

namespace diet::testing {
namespace {

// A status of -1 stands for a run that did not exit by itself, such as one ended by a signal.
struct RunResult {
    int status = -1;
    std::string output;  // standard output: the summary of a run that worked
    std::string errors;  // standard error: errors, warnings, the usage after a mistake
};

// A test gets an empty folder of its own under /tmp, and run() starts the program inside it. That
// way relative names in the arguments, the helpers here and the listing of leftovers refer to the
// same place.
class DietTool : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be an array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/diet-tool-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    // An existing file is overwritten in place and keeps its mode, and a link is written through.
    // A test that needs another mode must set it after this call.
    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A missing file reads as empty, so tests that care whether a file exists look at
    // folderContents or fileExists as well.
    Bytes readFile(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // lstat looks at the name itself, so a link that leads nowhere still counts as existing.
    bool fileExists(const std::string& name) const {
        struct stat status {};
        return ::lstat(path(name).c_str(), &status) == 0;
    }

    // Hidden names are listed too, so a temporary left by the program shows up here. Subfolders
    // appear by name, without their contents.
    std::set<std::string> folderContents() const {
        std::set<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        if (dir) ::closedir(dir);
        return names;
    }

    // Runs bin/diet in the scratch folder with `arguments`, under a file-size
    // limit if one is given.
    RunResult run(const std::vector<std::string>& arguments, rlim_t fileSizeLimit = RLIM_INFINITY) const {
        // Beside the folder, so that they never show in it.
        const std::string outLog = folder + ".out";
        const std::string errLog = folder + ".err";
        // The child leaves by _exit on failure, so it does not run the test program's exit
        // handlers or flush its copied buffers a second time. 126 means the setup failed and 127
        // that the program could not be started, as a shell would report them.
        const pid_t child = ::fork();
        if (child == 0) {
            const int out = ::open(outLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0)
                _exit(126);
            // A run that blocks ends by the alarm and fails its test, rather than hanging the suite.
            ::alarm(60);
            // The limit is set in the child, so it binds the program and not the test process, and
            // it stays in force across execv.
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            std::vector<char*> argv;
            std::string program = MOK2_BIN_DIR "/diet";
            argv.push_back(program.data());
            // execv takes pointers to writable text, so the arguments are copied first. The copies
            // must be complete before pointers into them are taken, since growing the vector could
            // move the strings.
            std::vector<std::string> copies = arguments;
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            _exit(127);
        }
        RunResult result;
        int raw = 0;
        ::waitpid(child, &raw, 0);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        // Reads a log and removes it, so one run's messages cannot be mistaken for the next one's.
        const auto slurp = [](const std::string& name) {
            std::ifstream in(name);
            std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            ::unlink(name.c_str());
            return text;
        };
        result.output = slurp(outLog);
        result.errors = slurp(errLog);
        return result;
    }

    std::string folder;
};

// Built at the first call and then shared, so the tests of this file do not draw the same pictures
// again and again.
const Bytes& sprites() {
    static const Bytes bytes = spriteLikeData(spriteDataBytes, 17);
    return bytes;
}

TEST_F(DietTool, CompressesAndRestoresWithTheDosCommandLine) {
    writeFile("Sprites.m2", sprites());
    RunResult packed = run({"-OSprites.sqz", "Sprites.m2"});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    EXPECT_EQ(packed.errors, "");
    EXPECT_EQ(packed.output, "Sprites.m2 -> Sprites.sqz  156984 -> " + std::to_string(readFile("Sprites.sqz").size()) +
                                 " bytes  compressed\n");
    EXPECT_TRUE(readFile("Sprites.sqz") == compressToFile(sprites()));
    EXPECT_TRUE(readFile("Sprites.m2") == sprites());

    // With the original gone, a restored file found later must come from the tool.
    ASSERT_EQ(::unlink(path("Sprites.m2").c_str()), 0);
    const RunResult restored = run({"Diet", "-OSprites.m2", "-R", "Sprites.sqz"});
    // "Diet" is a second file name: refused before anything is touched.
    EXPECT_EQ(restored.status, 2);
    EXPECT_EQ(folderContents(), std::set<std::string>{"Sprites.sqz"});

    // The forms differ in switch character, letter case, the order of names and switches, and
    // whether the name of -O is attached or comes as the next argument.
    const std::vector<std::vector<std::string>> restoreForms = {
        {"-OSprites.m2", "-R", "Sprites.sqz"},
        {"Sprites.sqz", "/ra", "/oSprites.m2"},
        {"-r", "-B", "-O", "Sprites.m2", "Sprites.sqz", "-Tc:\\temp", "-V"},
    };
    // The output of the previous form is removed first, so a form that writes nothing cannot pass
    // on an older result.
    for (const auto& form : restoreForms) {
        ::unlink(path("Sprites.m2").c_str());
        const RunResult result = run(form);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_TRUE(readFile("Sprites.m2") == sprites()) << result.errors;
        EXPECT_EQ(folderContents(), (std::set<std::string>{"Sprites.m2", "Sprites.sqz"}));
    }
}

TEST_F(DietTool, WithoutOutputNameTheResultReplacesTheInput) {
    writeFile("DATA.BIN", sprites());
    // 0640 differs from what a new file gets under the usual umask of 022, so the check at the end
    // shows that the mode survived two replacements.
    ASSERT_EQ(::chmod(path("DATA.BIN").c_str(), 0640), 0);
    ASSERT_EQ(run({"DATA.BIN"}).status, 0);
    EXPECT_TRUE(readFile("DATA.BIN") == compressToFile(sprites()));
    ASSERT_EQ(run({"-R", "DATA.BIN"}).status, 0);
    EXPECT_TRUE(readFile("DATA.BIN") == sprites());
    // The single name left shows that neither direction forgot a temporary file.
    EXPECT_EQ(folderContents(), std::set<std::string>{"DATA.BIN"});
    struct stat status {};
    ASSERT_EQ(::stat(path("DATA.BIN").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(DietTool, RefusalsLeaveNoOutputAndTheInputUntouched) {
    const Bytes good = compressToFile(sprites());
    // The header survives in the first 500 bytes, so it still promises a stream longer than what
    // is left.
    Bytes truncated(good.begin(), good.begin() + 500);
    Bytes flipped = good;
    // Byte 400 lies well behind the 17 header bytes of era C, so the damage is in the stream and
    // shows in its CRC.
    flipped[400] ^= 0x08;
    Bytes wrongCrc = good;
    // Here the stream is intact and the stored CRC is changed: offset 12 holds its low byte in era
    // C.
    wrongCrc[12] ^= 0xFF;
    Bytes anotherBlock = good;
    // Byte 9 shares flags in its upper four bits with length bits 16 to 19 in its lower four. This
    // sets a flag and leaves the length alone.
    anotherBlock[9] |= 0x80;
    Bytes pastTheEnd = good;
    // Adding 1 to the same byte raises the stated stream length by 65,536, past the end of the
    // file.
    pastTheEnd[9] = static_cast<std::uint8_t>(pastTheEnd[9] + 1);
    struct Case {
        const char* name;
        Bytes file;
        std::string_view reason;
    };
    const Case cases[] = {
        {"truncated", truncated, "run past the end of the file"},
        {"flipped bit", flipped, "CRC mismatch"},
        {"wrong CRC", wrongCrc, "CRC mismatch"},
        {"flag 80h", anotherBlock, "flag 80h"},
        {"length past the end", pastTheEnd, "run past the end of the file"},
        {"not a DIET file", sprites(), "not a DIET data file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways are tried because restoring in place has the input's own name as its target,
        // where a careless write would destroy the archive.
        for (const bool inPlace : {false, true}) {
            writeFile("In.sqz", c.file);
            const RunResult result = inPlace ? run({"-R", "In.sqz"}) : run({"-OOut.m2", "-R", "In.sqz"});
            EXPECT_NE(result.status, 0);
            EXPECT_EQ(result.output, "");
            // A result of 0 from rfind means that the message starts with this text. The number
            // after "offset" is left open, as it differs from case to case.
            EXPECT_EQ(result.errors.rfind("diet: In.sqz: offset ", 0), 0u) << result.errors;
            EXPECT_NE(result.errors.find(c.reason), std::string::npos) << result.errors;
            // One line break means one message, so a fault is not reported twice on its way out.
            EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
            EXPECT_EQ(folderContents(), std::set<std::string>{"In.sqz"});
            EXPECT_TRUE(readFile("In.sqz") == c.file);
        }
    }
}

// The refusal must come before the old output is touched, so its text is compared as well as the
// list of names.
TEST_F(DietTool, FailedRunKeepsAnExistingOutput) {
    writeFile("In.sqz", textBytes("not compressed"));
    writeFile("Out.m2", textBytes("older result"));
    EXPECT_EQ(run({"-OOut.m2", "-R", "In.sqz"}).status, 1);
    EXPECT_EQ(readFile("Out.m2"), textBytes("older result"));
    EXPECT_EQ(folderContents(), (std::set<std::string>{"In.sqz", "Out.m2"}));
}

TEST_F(DietTool, OtherFailures) {
    writeFile("Packed.sqz", compressToFile(sprites()));
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string firstLine;
    };
    // firstLine is matched as a prefix: entries ending in a line break pin the whole first line,
    // the others leave its tail open. Status 1 stands for trouble with a file and 2 for a wrong
    // command line.
    const Case cases[] = {
        {{"-R", "Missing.sqz"}, 1, "diet: Missing.sqz: cannot open: No such file or directory"},
        // A name's control bytes are quoted, as every program here quotes them.
        {{"-R", "x\x1b[2Jy"}, 1, "diet: x\\x1B[2Jy: cannot open: No such file or directory\n"},
        {{"-R", "Packed.sqz", "-Ox\x1b]0;t\a/Out.m2"}, 1, "diet: x\\x1B]0;t\\x07/Out.m2: cannot create"},
        {{"Packed.sqz"}, 1, "diet: Packed.sqz: already compressed by DIET"},
        {{"-R", "Packed.sqz", "-ONo/Such/Dir/Out.m2"}, 1, "diet: No/Such/Dir/Out.m2: cannot create a temporary file"},
        {{"-Q", "Packed.sqz"}, 2, "diet: unknown switch -Q"},
        {{"-O", "-R", "Packed.sqz"}, 2, "diet: -O needs a file name"},
        // The scratch folder's absolute name starts with "/t", as -T's would.
        {{"-R", folder}, 1, "diet: " + folder + ": a folder, not a file\n"},
        {{}, 2, "Usage: diet"},
    };
    for (const Case& c : cases) {
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(result.errors.substr(0, c.firstLine.size()), c.firstLine);
        EXPECT_EQ(result.output, "") << "nothing but the summary of a success goes to standard output";
        // Even the cases that name an output must leave the folder with the archive alone, which
        // also shows that the archive was not replaced.
        EXPECT_EQ(folderContents(), std::set<std::string>{"Packed.sqz"});
    }
    // Help that was asked for is a result, so it goes to standard output with status 0. The same
    // usage text after an empty command line, tested above, goes to standard error with status 2.
    for (const char* asked : {"/?", "-h", "-H", "--help"}) {
        const RunResult help = run({asked});
        EXPECT_EQ(help.status, 0) << asked;
        EXPECT_EQ(help.output.rfind("Usage: diet", 0), 0u) << asked;
        EXPECT_EQ(help.errors, "") << asked;
    }
    const RunResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "diet (mok2dump) " + std::string(mok2Version) + "\n");
    EXPECT_EQ(version.errors, "");
}

// Follows links and includes the set-id and sticky bits. A file that cannot be examined gives 0,
// which none of the expected modes here equals.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(DietTool, AFileNobodyMayWriteIsNeverReplaced) {
    // The mode bits stand for DOS's read-only attribute, for root too.
    const Bytes archive = compressToFile(sprites());
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string readOnly;
    };
    const Case cases[] = {
        {"restore over a read-only output", {"-OSprites.m2", "-R", "Good.sqz"}, "Sprites.m2"},
        {"restore in place", {"-R", "Good.sqz"}, "Good.sqz"},
        {"compress in place", {"Sprites.m2"}, "Sprites.m2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case. Without root that needs write permission,
        // which is why the loop gives it back to the protected file at its end.
        writeFile("Good.sqz", archive);
        writeFile("Sprites.m2", textBytes("an older Sprites.m2"));
        ASSERT_EQ(::chmod(path(c.readOnly).c_str(), 0444), 0);
        const Bytes before = readFile(c.readOnly);
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "diet: " + c.readOnly + ": read-only file, not replaced\n");
        EXPECT_TRUE(readFile(c.readOnly) == before);
        // The mode is checked too, so making the file writable and then leaving it that way would
        // not pass.
        EXPECT_EQ(modeOf(path(c.readOnly)), 0444u);
        EXPECT_EQ(folderContents(), (std::set<std::string>{"Good.sqz", "Sprites.m2"}));
        ::chmod(path(c.readOnly).c_str(), 0644);
    }
}

TEST_F(DietTool, ANewOutputGetsTheOrdinaryModeAndAnOldOneKeepsItsOwn) {
    struct Case {
        const char* name;
        mode_t inputMode;
        mode_t umask;
        mode_t outputBefore;  // 0: no output yet
        mode_t expected;
    };
    // A new output gets 0666 less the umask: 022 gives 0644 and 027 gives 0640. The input's mode
    // plays no part, and an existing output's 0600 wins over both.
    const Case cases[] = {
        // A game folder copied from a CD: the result must not be born read-only.
        {"read-only input, new output", 0444, 022, 0, 0644},
        {"private input, new output", 0600, 027, 0, 0640},
        {"existing output", 0644, 022, 0600, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("Sprites.sqz", compressToFile(sprites()));
        ASSERT_EQ(::chmod(path("Sprites.sqz").c_str(), c.inputMode), 0);
        ::unlink(path("Sprites.m2").c_str());
        if (c.outputBefore != 0) {
            writeFile("Sprites.m2", textBytes("older"));
            ASSERT_EQ(::chmod(path("Sprites.m2").c_str(), c.outputBefore), 0);
        }
        // The umask belongs to the whole process and is inherited by the child, so it is set just
        // around the run and put back before a check can leave the test.
        const mode_t saved = ::umask(c.umask);
        const RunResult result = run({"-OSprites.m2", "-R", "Sprites.sqz"});
        ::umask(saved);
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_TRUE(readFile("Sprites.m2") == sprites());
        EXPECT_EQ(modeOf(path("Sprites.m2")), c.expected);
        EXPECT_EQ(modeOf(path("Sprites.sqz")), c.inputMode);
        ::chmod(path("Sprites.sqz").c_str(), 0644);
    }
}

// A link named by -O is followed within its folder; one that leads out of it
// (a link planted in a game folder from elsewhere) only when asked, so that
// the result never lands on a file outside by surprise.
TEST_F(DietTool, ALinkIsFollowedOutOfItsFolderOnlyWhenAsked) {
    writeFile("Good.sqz", compressToFile(sprites()));
    ASSERT_EQ(::mkdir(path("real").c_str(), 0700), 0);
    // followed is the expected decision. It settles the exit status, whether leadsTo receives the
    // result, and which message is due.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string link;
        std::string leadsTo;  // relative to the link's folder
        bool followed;
    };
    const Case cases[] = {
        {"-O names a link beside it", {"-OOut.m2", "-R", "Good.sqz"}, "Out.m2", "Beside.m2", true},
        {"-O names a link out of its folder", {"-OOut.m2", "-R", "Good.sqz"}, "Out.m2", "real/Target.m2", false},
        {"-O names a link to nothing out of its folder",
         {"-ONew.m2", "-R", "Good.sqz"},
         "New.m2",
         "real/Made.m2",
         false},
        {"asked to follow it", {"-OOut.m2", "--follow-links", "-R", "Good.sqz"}, "Out.m2", "real/Target.m2", true},
        {"asked, to nothing", {"--follow-links", "-ONew.m2", "-R", "Good.sqz"}, "New.m2", "real/Made.m2", true},
        {"in place through a link, without -O", {"-R", "Linked.sqz"}, "Linked.sqz", "real/Packed.sqz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases may have replaced these files or left a link under the same name, so
        // targets are written and links removed before each case.
        writeFile("Beside.m2", textBytes("older"));
        writeFile("real/Target.m2", textBytes("older"));
        writeFile("real/Packed.sqz", compressToFile(sprites()));
        ::unlink(path("real/Made.m2").c_str());
        ::unlink(path(c.link).c_str());
        // The stored text is relative and is resolved from the link's own folder, so
        // "real/Target.m2" leads one level down from the scratch folder.
        ASSERT_EQ(::symlink(c.leadsTo.c_str(), path(c.link).c_str()), 0);
        const std::set<std::string> before = folderContents();
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.status, c.followed ? 0 : 1) << result.errors;
        if (c.followed) {
            // Reads the target by its own name and not through the link, which shows where the
            // bytes went. The in-place case restores an archive, so it too ends with the sprite
            // data.
            EXPECT_TRUE(readFile(c.leadsTo) == sprites());
        } else {
            EXPECT_EQ(result.errors, "diet: " + c.link + ": a link to " + c.leadsTo +
                                         ", out of its folder; not followed (--follow-links follows it)\n");
            // A refused link to nothing must not have created its target, and a refused link to a
            // file must leave that file's old text.
            EXPECT_TRUE(c.leadsTo == "real/Made.m2" ? !fileExists(c.leadsTo)
                                                    : readFile(c.leadsTo) == textBytes("older"));
        }
        struct stat status {};
        ASSERT_EQ(::lstat(path(c.link).c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
        EXPECT_EQ(folderContents(), before) << "no temporary left";
    }
    // A link to itself can never be resolved. The system's wording after the prefix is left
    // unchecked.
    ASSERT_EQ(::symlink("Loop.m2", path("Loop.m2").c_str()), 0);
    const RunResult loop = run({"-OLoop.m2", "-R", "Good.sqz"});
    EXPECT_EQ(loop.status, 1);
    EXPECT_EQ(loop.errors.rfind("diet: Loop.m2: cannot follow the link: ", 0), 0u) << loop.errors;
}

// The names of a descriptor lead to a pipe by a link that names no file: the
// result goes into the pipe as it is, and the summary stays out of it.
TEST_F(DietTool, AnOutputNameThatLeadsToAPipeIsWrittenIntoAsItIs) {
    writeFile("Good.sqz", compressToFile(sprites()));
    const std::set<std::string> before = folderContents();
    for (const char* output : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(output);
        const std::string errLog = folder + ".err";
        const std::string command =
            "cd '" + folder + "' && " MOK2_BIN_DIR "/diet -O" + output + " -R Good.sqz 2>'" + errLog + "'";
        // popen makes the program's descriptor 1 a pipe, which is what the three names resolve to.
        // Standard error goes to a log beside the folder, so that it mixes neither with the data
        // nor with the folder's listing.
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        Bytes received;
        std::array<char, 4096> chunk{};
        // The pipe is drained to its end before pclose. Waiting first could hang, since the
        // 156,984 bytes do not fit into a pipe of the usual 64 KiB and the writer would block.
        for (std::size_t got = 0; (got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) {
            received.insert(received.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        }
        const int raw = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
        EXPECT_TRUE(received == sprites()) << received.size() << " bytes";
        std::ifstream err(errLog);
        const std::string errors{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
        ::unlink(errLog.c_str());
        // Standard output carries the data here, so the summary is expected on standard error. The
        // byte comparison above would fail if it had been mixed in.
        EXPECT_EQ(errors, "Good.sqz -> " + std::string(output) + "  " + std::to_string(readFile("Good.sqz").size()) +
                              " -> " + std::to_string(sprites().size()) + " bytes  restored\n");
        EXPECT_EQ(folderContents(), before);
    }
}

TEST_F(DietTool, AFileSizeLimitIsADiskFullWithNothingLeftBehind) {
    writeFile("Sprites.sqz", compressToFile(sprites()));
    writeFile("Sprites.m2", textBytes("the result of an earlier run"));
    const std::set<std::string> before = folderContents();
    const Bytes olderResult = readFile("Sprites.m2");
    // The archive fits under the limit, the restored file does not.
    const rlim_t limit = 100 * 1024;
    // Limit is 102,400 bytes. These two checks guard the premise: if the samples or the packing
    // changed enough, the run would no longer stop part way through the output.
    ASSERT_LT(readFile("Sprites.sqz").size(), limit);
    ASSERT_GT(sprites().size(), limit);
    const RunResult result = run({"-OSprites.m2", "-R", "Sprites.sqz"}, limit);
    // Passing the limit raises SIGXFSZ, which ends a process by default. Status 1 means that the
    // program got past the signal and reported the failed write itself.
    EXPECT_EQ(result.status, 1) << "ended by a signal, not by its own report";
    EXPECT_EQ(result.errors, "diet: Sprites.m2: Disk full: File too large\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(folderContents(), before) << "no hidden temporary left";
    EXPECT_TRUE(readFile("Sprites.m2") == olderResult);
}

// Opening a FIFO for reading normally waits for a writer, and here there is none. A run that did
// so would be ended by the alarm in run() and yield -1 instead of 1.
TEST_F(DietTool, InputThatIsNotARegularFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(path("Pipe.sqz").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(path("Folder.sqz").c_str(), 0700), 0);
    const std::set<std::string> before = folderContents();
    for (const std::string name : {"Pipe.sqz", "Folder.sqz", "/dev/null"}) {
        for (const bool restore : {true, false}) {
            SCOPED_TRACE(name + (restore ? " -R" : ""));
            const RunResult result = restore ? run({"-OOut.m2", "-R", name}) : run({"-OOut.m2", name});
            EXPECT_EQ(result.status, 1);
            // The folder has its own wording; the FIFO and the device share the other one.
            const char* reason = name == "Folder.sqz" ? "a folder, not a file" : "not a regular file";
            EXPECT_EQ(result.errors, "diet: " + name + ": " + reason + "\n");
            EXPECT_EQ(folderContents(), before);
        }
    }
}

TEST_F(DietTool, AnOutputThatIsAFifoOrADeviceIsWrittenThroughOrRefusedNeverReplaced) {
    writeFile("Good.sqz", compressToFile(sprites()));
    ASSERT_EQ(::mkfifo(path("Read.m2").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("Unread.m2").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(path("Folder.m2").c_str(), 0700), 0);
    // Root makes its own null device, as a user would meet one; anyone else
    // links to the system's, which they could not replace before either.
    if (::geteuid() == 0) {
        // Major 1, minor 3 is the null device on Linux. Making a device node needs privileges,
        // hence the link in the other branch.
        ASSERT_EQ(::mknod(path("Null.m2").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    } else {
        ASSERT_EQ(::symlink("/dev/null", path("Null.m2").c_str()), 0);
    }
    // A reader that holds the FIFO open, with room in it for the whole result.
    const int reader = ::open(path("Read.m2").c_str(), O_RDONLY | O_NONBLOCK);
    // The non-blocking open succeeds at once although nobody writes yet. The descriptor stays open
    // through the loop, so the program finds a reader on Read.m2.
    ASSERT_GE(reader, 0);
    // The test reads after the program has ended, so the pipe must hold the whole result or the
    // writer would block. 262,144 bytes are asked for and 156,984 needed; the call returns the
    // size granted.
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 1 << 18), static_cast<int>(sprites().size()));
    struct Case {
        const char* output;
        int status;
        std::string errors;
        mode_t type;
    };
    const Case cases[] = {
        {"Read.m2", 0, "", S_IFIFO},
        {"Null.m2", 0, "", S_IFCHR},
        {"Unread.m2", 1, "diet: Unread.m2: a FIFO that nothing reads, not written\n", S_IFIFO},
        {"Folder.m2", 1, "diet: Folder.m2: a folder, not a file\n", S_IFDIR},
    };
    const std::set<std::string> before = folderContents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const RunResult result = run({std::string("-O") + c.output, "-R", "Good.sqz"});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.errors, c.errors);
        struct stat status {};
        // stat follows links, so Null.m2 shows as a character device whether it is a node or a
        // link to one.
        ASSERT_EQ(::stat(path(c.output).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.type) << "never replaced by a regular file";
        EXPECT_EQ(folderContents(), before);
    }
    // One byte more than expected is offered, so that surplus output would show in the count
    // returned.
    Bytes received(sprites().size() + 1);
    EXPECT_EQ(::read(reader, received.data(), received.size()), static_cast<ssize_t>(sprites().size()));
    received.resize(sprites().size());
    EXPECT_TRUE(received == sprites()) << "the reader gets the whole result";
    ::close(reader);
}

// Ctrl+C, Ctrl+\, a kill or a hang-up while the result is being written: diet
// removes its temporary and then ends by that signal. Every write is held up
// for a while under strace, so that the signal comes while the temporary is
// there.
TEST_F(DietTool, AnEndingSignalWhileWritingLeavesNoTemporary) {
    // Tracing may be missing or forbidden, as in some containers. A trial run decides, and the
    // test is skipped rather than failed.
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace cannot trace programs here";
    }
    writeFile("Good.sqz", compressToFile(sprites()));
    writeFile("Old.m2", textBytes("an earlier result"));
    const std::set<std::string> before = folderContents();
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signalNumber));
        // The child becomes strace, which starts the program as its own child. delay_enter counts
        // microseconds, so a write is held for one second, long enough to catch the temporary in
        // place.
        const pid_t tracer = ::fork();
        if (tracer == 0) {
            if (::chdir(folder.c_str()) != 0) _exit(126);
            // A signal ignored from the start stays ignored in diet (nohup), as
            // SIGINT is in a shell's background job: this run starts without that.
            for (const int each : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(each, SIG_DFL);
            // Both outputs are discarded, as the outcome is judged by the signal and the folder
            // alone.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("strace", "strace", "-f", "-o", "/dev/null", "-e", "inject=write:delay_enter=1000000",
                     MOK2_BIN_DIR "/diet", "-OOld.m2", "-R", "Good.sqz", static_cast<char*>(nullptr));
            _exit(127);
        }
        // diet is strace's only child; it signals once its temporary is there.
        pid_t diet = 0;
        // Each poll reads the program's process number from strace's list of children and then
        // counts the names in the folder. One name more than before means that the temporary
        // exists, so the signal arrives in the middle of the work.
        const bool temporaryMade = waitUntil(
            [&] {
                const std::string children =
                    "/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children";
                std::ifstream(children) >> diet;
                return folderContents().size() > before.size();
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(temporaryMade && diet > 0) << "diet never made its temporary";
        // The signal goes to the traced program and not to strace, whose own end would say nothing
        // about the cleaning up.
        ASSERT_TRUE(signalProcess(diet, signalNumber));
        int raw = 0;
        ASSERT_EQ(::waitpid(tracer, &raw, 0), tracer);
        // strace ends as its tracee did.
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == signalNumber) << raw;
        EXPECT_EQ(folderContents(), before) << "no temporary left";
        EXPECT_EQ(readFile("Old.m2"), textBytes("an earlier result"));
    }
}

// Replacing makes a new file, as diet(1) says: another hard link to the old
// one keeps the old contents rather than a half-written new one.
TEST_F(DietTool, ReplacingAFileLeavesItsOtherHardLinksWithTheOldContents) {
    writeFile("Good.sqz", compressToFile(sprites()));
    writeFile("Sprites.m2", textBytes("an earlier result"));
    // Both names now refer to the same file. Writing into it would change what Other.m2 shows,
    // while putting a new file under the first name leaves the second with the old one.
    ASSERT_EQ(::link(path("Sprites.m2").c_str(), path("Other.m2").c_str()), 0);
    const RunResult result = run({"-OSprites.m2", "-R", "Good.sqz"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(readFile("Sprites.m2") == sprites());
    EXPECT_EQ(readFile("Other.m2"), textBytes("an earlier result"));
}

TEST_F(DietTool, SwitchesEndAtDoubleDash) {
    // The input's name is spelled like the restore switch, so taking it for one would leave the
    // command without an input.
    writeFile("-R", sprites());
    const RunResult result = run({"-OPacked.sqz", "--", "-R"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(readFile("Packed.sqz") == compressToFile(sprites()));
    // The scratch path starts with "/t", and a slash can also introduce a switch. After the double
    // dash it is plainly a name.
    EXPECT_EQ(run({"-R", "-O" + path("Back.m2"), "--", path("Packed.sqz")}).status, 0);
    EXPECT_TRUE(readFile("Back.m2") == sprites());
}

TEST_F(DietTool, OnlyAFileThatDecodesWholeCountsAsAlreadyCompressed) {
    // Era A's signature is six bytes that a plain file may start with.
    const Bytes eraAPrefix = hexBytes("b4 4c cd 21 9d 89");
    // The signature is followed by text, so a test of the first six bytes alone would wrongly call
    // this file packed.
    Bytes lookalike = eraAPrefix;
    const Bytes text = textBytes("then plain text follows, which no archive would hold");
    lookalike.insert(lookalike.end(), text.begin(), text.end());
    Bytes damaged = compressToFile(sprites(), Era::B);
    // Byte 300 is behind era B's 13 header bytes, so the header still reads well and the stream is
    // what fails.
    damaged[300] ^= 0x40;
    struct Case {
        const char* name;
        Bytes file;
        bool packs;
    };
    const Case cases[] = {
        {"plain file with era A's signature", lookalike, true},
        {"damaged era-B archive", damaged, true},
        {"era-A archive", compressToFile(sprites(), Era::A), false},
        {"era-B archive", compressToFile(sprites(), Era::B), false},
        {"era-C archive", compressToFile(sprites(), Era::C), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("In.bin", c.file);
        const RunResult packed = run({"-OOut.sqz", "In.bin"});
        // A lookalike is packed with a warning and must come back byte for byte. A real archive is
        // refused, whichever era it is from.
        if (c.packs) {
            EXPECT_EQ(packed.status, 0) << packed.errors;
            EXPECT_EQ(packed.errors.rfind("diet: warning: In.bin: starts like a DIET data file but is not one", 0), 0u)
                << packed.errors;
            ASSERT_EQ(run({"-OBack.bin", "-R", "Out.sqz"}).status, 0);
            EXPECT_TRUE(readFile("Back.bin") == c.file);
        } else {
            EXPECT_EQ(packed.status, 1);
            EXPECT_EQ(packed.errors, "diet: In.bin: already compressed by DIET\n");
        }
        ::unlink(path("Out.sqz").c_str());
        ::unlink(path("Back.bin").c_str());
    }
}

TEST_F(DietTool, InputTooBigForTheFormatIsRefusedEarly) {
    // Noise costs about 9 bits a byte: the stream passes its 1 MiB limit before
    // the first million input bytes, and the work must stop there.
    writeFile("Noise.bin", randomBytes(2000000, 5));
    const RunResult noise = run({"-OOut.sqz", "Noise.bin"});
    EXPECT_EQ(noise.status, 1);
    const std::string_view expected =
        "diet: Noise.bin: the compressed stream would be over the format's limit of 1048575 bytes "
        "(passed at input byte ";
    // An ASSERT, because the next line cuts the message at this length and reads a number there,
    // which would throw on a shorter or different text.
    ASSERT_EQ(noise.errors.substr(0, expected.size()), expected) << noise.errors;
    const std::size_t stoppedAt = std::stoul(noise.errors.substr(expected.size()));
    // At 9 bits a byte the limit of 1,048,575 bytes is reached near input byte 932,000, less than
    // half of the way through the 2,000,000.
    EXPECT_LT(stoppedAt, 1000000u) << noise.errors;
    EXPECT_NE(noise.errors.find(" of 2000000)\n"), std::string::npos) << noise.errors;

    // An input over the largest original is refused by its size, before it is read.
    writeFile("Huge.bin", Bytes(maxOriginalBytes + 1, 0));
    // One byte over the limit, and zeros at that: the packed form would be small, so the refusal
    // can rest on the input's size alone.
    const RunResult huge = run({"-OOut.sqz", "Huge.bin"});
    EXPECT_EQ(huge.status, 1);
    EXPECT_EQ(huge.errors, "diet: Huge.bin: too large (4194304 bytes, at most 4194303)\n");
    EXPECT_FALSE(folderContents().contains("Out.sqz"));
}

}  // namespace
}  // namespace diet::testing
