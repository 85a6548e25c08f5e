// The `diet` executable in a scratch folder: both directions, the command
// line's forms, and refusals that leave no output and the input untouched.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "diet/sample_data.h"
#include "diet/test_bytes.h"
#include "dos/diet/diet_codec.h"

namespace diet::testing {
namespace {

struct RunResult {
    int status = -1;
    std::string output;  // what it printed on stdout and stderr
};

class DietTool : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/diet-tool-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    Bytes readFile(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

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

    // Runs bin/diet in the scratch folder with `arguments`.
    RunResult run(const std::vector<std::string>& arguments) const {
        const std::string log = folder + ".log";  // beside the folder, so it never shows in it
        const pid_t child = ::fork();
        if (child == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0 || ::chdir(folder.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            std::string program = MOK2_BIN_DIR "/diet";
            argv.push_back(program.data());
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
        std::ifstream in(log);
        result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ::unlink(log.c_str());
        return result;
    }

    std::string folder;
};

const Bytes& sprites() {
    static const Bytes bytes = spriteLikeData(spriteDataBytes, 17);
    return bytes;
}

TEST_F(DietTool, CompressesAndRestoresWithTheDosCommandLine) {
    writeFile("Sprites.m2", sprites());
    RunResult packed = run({"-OSprites.sqz", "Sprites.m2"});
    ASSERT_EQ(packed.status, 0) << packed.output;
    EXPECT_EQ(packed.output, "Sprites.m2 -> Sprites.sqz  156984 -> " + std::to_string(readFile("Sprites.sqz").size()) +
                                 " bytes  compressed\n");
    EXPECT_TRUE(readFile("Sprites.sqz") == compressToFile(sprites()));
    EXPECT_TRUE(readFile("Sprites.m2") == sprites());

    ASSERT_EQ(::unlink(path("Sprites.m2").c_str()), 0);
    const RunResult restored = run({"Diet", "-OSprites.m2", "-R", "Sprites.sqz"});
    // "Diet" is a second file name: refused before anything is touched.
    EXPECT_EQ(restored.status, 2);
    EXPECT_EQ(folderContents(), std::set<std::string>{"Sprites.sqz"});

    const std::vector<std::vector<std::string>> restoreForms = {
        {"-OSprites.m2", "-R", "Sprites.sqz"},
        {"Sprites.sqz", "/ra", "/oSprites.m2"},
        {"-r", "-B", "-O", "Sprites.m2", "Sprites.sqz", "-Tc:\\temp", "-V"},
    };
    for (const auto& form : restoreForms) {
        ::unlink(path("Sprites.m2").c_str());
        const RunResult result = run(form);
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_TRUE(readFile("Sprites.m2") == sprites()) << result.output;
        EXPECT_EQ(folderContents(), (std::set<std::string>{"Sprites.m2", "Sprites.sqz"}));
    }
}

TEST_F(DietTool, WithoutOutputNameTheResultReplacesTheInput) {
    writeFile("DATA.BIN", sprites());
    ASSERT_EQ(::chmod(path("DATA.BIN").c_str(), 0640), 0);
    ASSERT_EQ(run({"DATA.BIN"}).status, 0);
    EXPECT_TRUE(readFile("DATA.BIN") == compressToFile(sprites()));
    ASSERT_EQ(run({"-R", "DATA.BIN"}).status, 0);
    EXPECT_TRUE(readFile("DATA.BIN") == sprites());
    EXPECT_EQ(folderContents(), std::set<std::string>{"DATA.BIN"});
    struct stat status {};
    ASSERT_EQ(::stat(path("DATA.BIN").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(DietTool, RefusalsLeaveNoOutputAndTheInputUntouched) {
    const Bytes good = compressToFile(sprites());
    Bytes truncated(good.begin(), good.begin() + 500);
    Bytes flipped = good;
    flipped[400] ^= 0x08;
    Bytes wrongCrc = good;
    wrongCrc[12] ^= 0xFF;
    Bytes anotherBlock = good;
    anotherBlock[9] |= 0x80;
    Bytes pastTheEnd = good;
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
        for (const bool inPlace : {false, true}) {
            writeFile("In.sqz", c.file);
            const RunResult result = inPlace ? run({"-R", "In.sqz"}) : run({"-OOut.m2", "-R", "In.sqz"});
            EXPECT_NE(result.status, 0);
            EXPECT_EQ(result.output.rfind("Error: In.sqz: offset ", 0), 0u) << result.output;
            EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
            EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
            EXPECT_EQ(folderContents(), std::set<std::string>{"In.sqz"});
            EXPECT_TRUE(readFile("In.sqz") == c.file);
        }
    }
}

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
        std::string_view firstLine;
    };
    const Case cases[] = {
        {{"-R", "Missing.sqz"}, 1, "Error: Missing.sqz: cannot open: No such file or directory"},
        {{"Packed.sqz"}, 1, "Error: Packed.sqz: already compressed by DIET"},
        {{"-R", "Packed.sqz", "-ONo/Such/Dir/Out.m2"}, 1, "Error: No/Such/Dir/Out.m2: cannot create a temporary file"},
        {{"-Q", "Packed.sqz"}, 2, "Error: unknown switch -Q"},
        {{}, 2, "Usage: diet"},
    };
    for (const Case& c : cases) {
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_EQ(result.output.substr(0, c.firstLine.size()), c.firstLine);
        EXPECT_EQ(folderContents(), std::set<std::string>{"Packed.sqz"});
    }
}

}  // namespace
}  // namespace diet::testing
