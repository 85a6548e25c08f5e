/*
 * Exercises DOS-style file access on a real host folder: names found whatever their case, a
 * limited table of open files, zero-padded reads, whole-file replacement, wildcard deletion and
 * commands run through COMSPEC. The fixture makes a scratch folder the current directory, so the
 * tests use relative names and compare the folder's listing afterwards. A failing operation ends
 * the process with a DOS message and status 1, so those cases run in death-test children; the
 * parent sees their exit status, their error stream and the files they leave. In such a child,
 * screenToErrorStream comes before the failing call, and root is given up before the files are
 * made.
 */
#include "host/files.h"
#include "dos/rules/dos_wildcards.h"
#include "host/command_runner.h"
#include "host/file_names.h"

#include "support/scratch_dir.h"
#include "support/signal_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// This and textOf copy by length, so zero bytes survive; the tests of reads past the end depend on
// that.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string textOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The text as a death test's pattern that matches only itself.
std::string regexQuoted(std::string_view text) {
    std::string quoted;
    for (const char each : text) {
        // "*.txt" becomes "\*\.txt". Unquoted, the star would be an operator and the dot would
        // match other characters too.
        if (std::string_view("\\.*?+()[]{}|^$").find(each) != std::string_view::npos) {
            quoted += '\\';
        }
        quoted += each;
    }
    return quoted;
}

// Lists folders and hidden files as well, in the spelling on disk. The set makes comparisons
// independent of the order in which the host lists them.
std::set<std::string> namesInCurrentDir() {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The fatal report goes to the screen. Sending the screen to the error
// stream lets the death test read it, and a redirected screen means the
// report does not wait for a key.
void screenToErrorStream() { dup2(STDERR_FILENO, STDOUT_FILENO); }

// setgid and setuid take the bare number, so no account has to exist under it.
constexpr uid_t nobodyId = 65534;
// Differs from 0 and 1, the statuses the death tests expect, so a failed step in the child can't
// pass for the expected end.
constexpr int childCheckFailed = 3;

// Root passes every permission check, so cases about refused access run in
// a death-test child that gives root up first and makes its own files.
void becomeOrdinaryUser() {
    // The group goes first: once the user ID is given up, the process may no longer change its
    // group. A process that is not root skips both calls.
    if (geteuid() == 0 && (setgid(nobodyId) != 0 || setuid(nobodyId) != 0)) {
        std::fputs("cannot give up root\n", stderr);
        std::_Exit(childCheckFailed);
    }
}

// A check inside a death-test child: the parent sees only the exit status
// and the error stream.
void childExpect(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "child check failed: %s\n", what);
        std::_Exit(childCheckFailed);
    }
}

// Gives a test an empty scratch folder as its current directory. The table of open files belongs
// to the process, so TearDown closes what a test left open; several tests count on that and don't
// close their files.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = enterScratchDir();
        // The ordinary user of the permission cases must be able to work here.
        fs::permissions(dir.path, fs::perms::all);
    }
    void TearDown() override {
        closeAllFiles();
        leaveScratchDir(dir);
    }
    ScratchDir dir;
};

using FilesDeathTest = FilesTest;

TEST_F(FilesTest, FindsAnExistingFileWhateverTheCaseOfItsName) {
    writeFileBytes("SPRITES.SQZ", bytesOf("upper"));
    const ByteFile file = openByteFile("Sprites.sqz", ExistingContents::keep);
    EXPECT_EQ(textOf(readNext(file, 5)), "upper");
    closeFile(file);
    // Had the open missed the existing file, it would have made a second one spelled Sprites.sqz.
    EXPECT_EQ(namesInCurrentDir(), std::set<std::string>{"SPRITES.SQZ"});
}

TEST_F(FilesTest, PrefersTheExactSpellingWhenSeveralExist) {
    writeFileBytes("DATA.BIN", bytesOf("upper"));
    writeFileBytes("data.bin", bytesOf("lower"));
    const ByteFile file = openByteFile("data.bin", ExistingContents::keep);
    EXPECT_EQ(textOf(readNext(file, 5)), "lower");
}

TEST_F(FilesTest, ANameAnotherProcessCreatesInOtherCaseIsFoundAfterTheFolderWasListed) {
    ASSERT_FALSE(hostNameFor("report.txt").exists);  // lists the folder and keeps the listing
    // The folder's change time comes from a clock that ticks every few
    // milliseconds: the other process writes on a later tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const pid_t child = fork();
    if (child == 0) {
        std::FILE* made = std::fopen("REPORT.TXT", "w");
        // fclose is checked because it flushes the text, which _exit would not do. _exit also
        // keeps the child from running the exit handlers and flushing the output buffers it got
        // from the parent.
        _exit(made != nullptr && std::fputs("other", made) >= 0 && std::fclose(made) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);

    const HostName found = hostNameFor("report.txt");
    EXPECT_TRUE(found.exists);
    EXPECT_EQ(found.name, "REPORT.TXT");
    const ByteFile file = openByteFile("report.txt", ExistingContents::keep);
    EXPECT_EQ(textOf(readNext(file, 5)), "other");
    closeFile(file);
    EXPECT_EQ(namesInCurrentDir(), std::set<std::string>{"REPORT.TXT"});
}

TEST_F(FilesTest, ANewFileTakesTheNameAsGivenAndStartsEmpty) {
    const ByteFile file = openByteFile("New.Bin", ExistingContents::keep);
    EXPECT_EQ(fileLength(file), 0);
    closeFile(file);
    EXPECT_EQ(namesInCurrentDir(), std::set<std::string>{"New.Bin"});
    EXPECT_EQ(fs::status("New.Bin").permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

TEST_F(FilesTest, ReadsBeyondTheEndGiveZeros) {
    writeFileBytes("FIVE.BIN", bytesOf("ABCDE"));
    const ByteFile file = openByteFile("five.bin", ExistingContents::keep);
    struct Case {
        std::int32_t offset;
        std::int32_t count;
        std::string_view expected;
    };
    // The file has five bytes. Four from offset 3 are D, E and two zeros, and an offset far past
    // the end gives zeros alone. The views carry explicit lengths because a plain literal would
    // end at its first zero.
    const Case cases[] = {
        {0, 5, "ABCDE"},
        {3, 4, std::string_view("DE\0\0", 4)},
        {5, 2, std::string_view("\0\0", 2)},
        {1000, 3, std::string_view("\0\0\0", 3)},
        {2, 0, ""},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(textOf(readAt(file, each.offset, each.count)), each.expected)
            << "offset " << each.offset << ", count " << each.count;
    }
}

TEST_F(FilesTest, ReadNextAdvancesByTheBytesActuallyThere) {
    writeFileBytes("FIVE.BIN", bytesOf("ABCDE"));
    const ByteFile file = openByteFile("FIVE.BIN", ExistingContents::keep);
    EXPECT_EQ(textOf(readNext(file, 1)), "A");
    EXPECT_EQ(fileLength(file), 5);  // and the position stays
    EXPECT_EQ(textOf(readNext(file, 2)), "BC");
    // The position is 3 here, so two of the four bytes exist and the rest are zeros. The next read
    // starts at the end and finds nothing but padding.
    EXPECT_EQ(textOf(readNext(file, 4)), std::string_view("DE\0\0", 4));
    EXPECT_EQ(textOf(readNext(file, 2)), std::string_view("\0\0", 2));
    // readAt is a seek and a read: reading on goes on from where it stopped.
    EXPECT_EQ(textOf(readAt(file, 1, 2)), "BC");
    EXPECT_EQ(textOf(readNext(file, 1)), "D");
}

TEST_F(FilesTest, ReplaceEmptiesTheFileAndOpeningWithoutItKeepsTheRest) {
    struct Case {
        ExistingContents existing;
        std::string_view expected;
    };
    // With keep, the two new bytes replace the first two and the other eight stay; with discard,
    // the open empties the file before the write.
    const Case cases[] = {{ExistingContents::discard, "ab"}, {ExistingContents::keep, "ab23456789"}};
    for (const Case& each : cases) {
        writeFileBytes("OLD.BMP", bytesOf("0123456789"));
        const ByteFile file = openByteFile("old.bmp", each.existing);
        const std::vector<std::uint8_t> written = bytesOf("ab");
        writeNext(file, written);
        // Read before the file is closed, so the write must be visible to a read at once.
        EXPECT_EQ(textOf(readAt(file, 0, 2)), "ab") << "written bytes read back through the same file";
        closeFile(file);
        EXPECT_EQ(textOf(readFileBytes("OLD.BMP")), each.expected);
    }
}

// What replacing a file leaves: the new bytes under the name, and the file
// otherwise what it was (its permissions, its spelling,
// a FIFO as a FIFO), with no temporary beside it.
TEST_F(FilesTest, ReplacingAFileWholeKeepsWhatTheFileIs) {
    const std::vector<std::uint8_t> fresh = bytesOf("fresh");
    struct Case {
        const char* what;
        void (*make)();
        const char* name;     // the name replaced
        const char* written;  // where the bytes must be found
        bool sameFile;        // the file is rewritten in place, not renamed over
    };
    const Case cases[] = {
        {"a new file", [] {}, "NEW.BMP", "NEW.BMP", false},
        {"a longer file, another case", [] { writeFileBytes("OLD.BMP", bytesOf("a longer old file")); }, "old.bmp",
         "OLD.BMP", false},
    };
    for (const Case& each : cases) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        each.make();
        if (fs::exists(each.written)) {
            // Mode 0640 differs from the usual mode of a new file, so the later check shows that
            // the old permissions were carried over.
            fs::permissions(each.written, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
        struct stat before {};
        const bool existed = stat(each.written, &before) == 0;
        const std::set<std::string> namesBefore = namesInCurrentDir();

        replaceFileWhole(each.name, fresh);
        EXPECT_EQ(readFileBytes(each.written), fresh) << each.what;
        struct stat after {};
        ASSERT_EQ(stat(each.written, &after), 0) << each.what;
        if (existed) {
            EXPECT_EQ(after.st_mode & 0777, 0640u) << each.what;
            // A different inode shows that a new file took over the name; writing into the old
            // file would keep its inode.
            EXPECT_EQ(after.st_ino == before.st_ino, each.sameFile) << each.what;
        }
        std::set<std::string> namesExpected = namesBefore;
        if (!existed) namesExpected.insert(each.name);
        EXPECT_EQ(namesInCurrentDir(), namesExpected) << each.what << ": no temporary, no second spelling";
    }

    // A FIFO is written through, with its reader getting the bytes.
    ASSERT_EQ(mkfifo("PIPE.BMP", 0644), 0);
    // Without O_NONBLOCK this open would wait for a writer that can't come, as the same thread
    // writes later. The open reader in turn lets replaceFileWhole open the FIFO for writing
    // without waiting.
    const int reader = open("PIPE.BMP", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    replaceFileWhole("PIPE.BMP", fresh);
    char got[16] = {};
    // Five bytes fit in the pipe's buffer, so the write ended before this read. The rest of got
    // stays zero and ends the text for the view below.
    EXPECT_EQ(read(reader, got, sizeof got), 5);
    close(reader);
    EXPECT_EQ(std::string_view(got), "fresh");
    EXPECT_TRUE(fs::is_fifo("PIPE.BMP"));
}

// A signal that ends the program while a file is replaced finds the old
// bytes or the new, never a cut file, and leaves no temporary.
TEST_F(FilesTest, ASignalWhileAFileIsReplacedLeavesItWhole) {
    const std::vector<std::uint8_t> old(1000, 'o');
    // 32 MiB makes the write long enough for the signal to arrive in the middle of it.
    const std::vector<std::uint8_t> fresh(32u << 20, 'n');
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        writeFileBytes("S000P0.bmp", old);
        // Output still waiting in the buffers would be copied into the child by the fork and could
        // be printed twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // No handler of its own: the signal's default end would cut a write short.
            replaceFileWhole("S000P0.bmp", fresh);
            std::_Exit(0);
        }
        ASSERT_GT(child, 0);
        // Signalled once the new bytes are on their way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A second name or a changed size means the child has begun to write. The deadline keeps
        // the test from hanging if neither shows up.
        while (std::chrono::steady_clock::now() < deadline && namesInCurrentDir().size() < 2 &&
               fs::file_size("S000P0.bmp") == old.size()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        signalProcess(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The signal must still end the child as a signal; an exit with a status, even after
        // tidying up, fails here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": ends by the signal";
        const std::uintmax_t size = fs::file_size("S000P0.bmp");
        EXPECT_TRUE(size == old.size() || size == fresh.size()) << signal << ": " << size << " bytes";
        EXPECT_EQ(namesInCurrentDir(), (std::set<std::string>{"S000P0.bmp"})) << signal;
    }
}

TEST_F(FilesTest, CloseAllFilesClosesWhatIsLeftOpen) {
    const auto openDescriptorCount = [] {
        // The iterator's own descriptor is counted too, but in each count alike, so it cancels out
        // in the comparisons.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = openDescriptorCount();
    for (int round = 0; round < 2; ++round) {
        // A full table both times: closing freed every slot.
        for (int i = 0; i < 15; ++i) {
            // The returned file is dropped on purpose: closeAllFiles has to find the open files
            // without help from the caller.
            openByteFile("F" + std::to_string(i), ExistingContents::keep);
        }
        EXPECT_EQ(openDescriptorCount(), before + 15);
        closeAllFiles();
        EXPECT_EQ(openDescriptorCount(), before);
    }
}

TEST_F(FilesDeathTest, OpenFailuresEndWithTheirDosMessage) {
    fs::create_directory("SUB");
    writeFileBytes("PLAIN.BIN", bytesOf("x"));
    struct Case {
        const char* name;
        const char* message;  // the report, then the host's reason for it
    };
    // A folder missing on the way and a plain file used as a folder give the same DOS message,
    // with different host reasons. "sub" finds SUB, and the report names it as it is spelled on
    // disk.
    const Case cases[] = {
        {"missing/FILE.BIN",
         "Path not found in module.*\nmok2dump: missing/FILE.BIN: open: No such file or directory\n"},
        {"PLAIN.BIN/FILE.BIN", "Path not found in module.*\nmok2dump: PLAIN.BIN/FILE.BIN: open: Not a directory\n"},
        {"sub", "Path/File access error in module.*\nmok2dump: SUB: open: Is a directory\n"},
    };
    for (const Case& each : cases) {
        EXPECT_EXIT((screenToErrorStream(), openByteFile(each.name, ExistingContents::keep)),
                    testing::ExitedWithCode(1), each.message)
            << each.name;
    }
}

TEST_F(FilesDeathTest, ASixteenthOpenFileIsTooMany) {
    const auto openSixteen = [] {
        screenToErrorStream();
        // F0 to F14 fill the table, so F15 is the one refused.
        for (int i = 0; i < 16; ++i) {
            openByteFile("F" + std::to_string(i), ExistingContents::keep);
        }
    };
    EXPECT_EXIT(openSixteen(), testing::ExitedWithCode(1),
                "Too many files in module.*\nmok2dump: F15: open: 15 files are open already\n");
}

TEST_F(FilesDeathTest, AWriteTheDiskRefusesIsDiskFull) {
    // /dev/full can be opened, but writes to it fail as on a full disk. The link's upper-case name
    // also has to be found from "full.bmp".
    fs::create_symlink("/dev/full", "FULL.BMP");
    const auto writeToFullDisk = [] {
        screenToErrorStream();
        const ByteFile file = openByteFile("full.bmp", ExistingContents::discard);
        // Nothing follows this call in the child, so the refused write must end the program here.
        // If the call returned, the death test would fail.
        writeNext(file, bytesOf("header"));
    };
    EXPECT_EXIT(writeToFullDisk(), testing::ExitedWithCode(1),
                "Disk full in module.*\nmok2dump: FULL.BMP: write: No space left on device\n");
    EXPECT_TRUE(fs::is_symlink("FULL.BMP")) << "only a cut regular file is taken back";
}

TEST_F(FilesDeathTest, AFileSizeLimitIsAFullDiskAndACutNewFileIsTakenBack) {
    // Past the size limit the first write is cut short and the next refused;
    // the limit's signal, left as it is here, must not end the program. The
    // limit holds for the death test's record of the report too, so it leaves
    // room for that.
    constexpr rlim_t roomBytes = 4096;
    struct Case {
        const char* what;
        const char* before;  // the file's bytes before the open; null: no file
        ExistingContents contents;
        bool left;  // the cut file is still there afterwards
    };
    const Case cases[] = {
        {"a new file", nullptr, ExistingContents::keep, false},
        {"a file emptied by the open", "older", ExistingContents::discard, false},
        {"a file whose earlier bytes are kept", "older", ExistingContents::keep, true},
    };
    for (const Case& each : cases) {
        fs::remove("BIG.BMP");
        if (each.before != nullptr) {
            writeFileBytes("BIG.BMP", bytesOf(each.before));
        }
        const auto writePastTheLimit = [&each] {
            screenToErrorStream();
            const rlimit limit{roomBytes, RLIM_INFINITY};
            // Set inside the child, so the limit does not touch the parent or the later cases.
            setrlimit(RLIMIT_FSIZE, &limit);
            const ByteFile file = openByteFile("big.bmp", each.contents);
            // Of the 8192 bytes the first 4096 fit; the remainder meets the limit and gets "File
            // too large", which is reported as a full disk.
            writeNext(file, std::vector<std::uint8_t>(2 * roomBytes, 0x55));
        };
        // Either spelling may be reported: a new file has the name as given, big.bmp, while an
        // existing one keeps BIG.BMP.
        EXPECT_EXIT(writePastTheLimit(), testing::ExitedWithCode(1),
                    "Disk full in module.*\nmok2dump: (big.bmp|BIG.BMP): write: File too large\n")
            << each.what;
        EXPECT_EQ(fs::exists("BIG.BMP") || fs::exists("big.bmp"), each.left) << each.what;
    }
    // The last case kept its file: the write started over "older" and went on up to the limit, so
    // exactly 4096 bytes remain.
    EXPECT_EQ(fs::file_size("BIG.BMP"), roomBytes);
}

TEST_F(FilesDeathTest, FallsBackToWriteOnly) {
    const auto writeThroughWriteOnly = [] {
        // Comes before the file is made, so that the file belongs to the ordinary user, who can
        // then change its mode.
        becomeOrdinaryUser();
        writeFileBytes("W.BIN", bytesOf("old"));
        chmod("W.BIN", 0200);
        const ByteFile file = openByteFile("w.bin", ExistingContents::keep);
        writeNext(file, bytesOf("new"));
        closeFile(file);
        // Mode 0200 refuses reading, so the owner gets it back before the contents are checked.
        chmod("W.BIN", 0600);
        childExpect(textOf(readFileBytes("W.BIN")) == "new", "the write-only file holds the new bytes");
        std::exit(0);
    };
    EXPECT_EXIT(writeThroughWriteOnly(), testing::ExitedWithCode(0), "");
}

TEST_F(FilesDeathTest, FallsBackToReadOnlyAndRefusesWritesThere) {
    const auto readThenWrite = [] {
        screenToErrorStream();
        becomeOrdinaryUser();
        writeFileBytes("R.BIN", bytesOf("data"));
        chmod("R.BIN", 0400);
        const ByteFile file = openByteFile("r.bin", ExistingContents::keep);
        childExpect(textOf(readNext(file, 4)) == "data", "the read-only file reads");
        // Marks that the open and the read succeeded. A refused open gives the same access error,
        // and the pattern below tells the two apart by asking for this line first.
        std::fputs("opened and read\n", stderr);
        writeNext(file, bytesOf("no"));
    };
    EXPECT_EXIT(readThenWrite(), testing::ExitedWithCode(1), "opened and read(.|\n)*Path/File access error");
}

TEST_F(FilesDeathTest, RefusedAccessIsAnAccessError) {
    struct Case {
        const char* what;
        const char* folder;
        mode_t folderMode;
        bool fileExists;
        mode_t fileMode;
    };
    const Case cases[] = {
        {"a file neither readable nor writable", "open", 0755, true, 0000},
        {"a new file in a folder that may not change", "locked", 0555, false, 0},
    };
    for (const Case& each : cases) {
        const auto openRefused = [&each] {
            screenToErrorStream();
            becomeOrdinaryUser();
            mkdir(each.folder, 0755);
            const std::string name = std::string(each.folder) + "/FILE.BIN";
            if (each.fileExists) {
                writeFileBytes(name, bytesOf("x"));
                chmod(name.c_str(), each.fileMode);
            }
            // The folder is locked last, because no file could be made in it afterwards. Its owner
            // is refused too, since the mode takes away the owner's write permission.
            chmod(each.folder, each.folderMode);
            openByteFile(name, ExistingContents::keep);
        };
        EXPECT_EXIT(openRefused(), testing::ExitedWithCode(1), "Path/File access error") << each.what;
        // Opens the folder up again so that the scratch folder can be emptied and removed.
        fs::permissions(each.folder, fs::perms::all);
    }
}

TEST_F(FilesTest, DeleteMatchingTakesWildcardsAndIgnoresCase) {
    struct Case {
        const char* pattern;
        std::set<std::string> left;
    };
    const std::set<std::string> everything = {"S000P0.BMP",  "s001p1.bmp", "S010P2.bmp", "NOTES.TXT",
                                              ".hidden.bmp", "[1].bmp",    "DIR.BMP"};
    // S00?P?.BMP takes S000P0.BMP and s001p1.bmp but not S010P2.bmp, whose third character is 1
    // and not 0. Each row lists what is left of the full set, which the loop rebuilds for every
    // pattern.
    const Case cases[] = {
        {"S00?P?.BMP", {"S010P2.bmp", "NOTES.TXT", ".hidden.bmp", "[1].bmp", "DIR.BMP"}},
        // Folders and hidden files are not ordinary files.
        {"*.bmp", {"NOTES.TXT", ".hidden.bmp", "DIR.BMP"}},
        {"notes.txt", {"S000P0.BMP", "s001p1.bmp", "S010P2.bmp", ".hidden.bmp", "[1].bmp", "DIR.BMP"}},
        // Brackets are name characters to DOS, not a set.
        {"[1].BMP", {"S000P0.BMP", "s001p1.bmp", "S010P2.bmp", "NOTES.TXT", ".hidden.bmp", "DIR.BMP"}},
        {"*.*", {".hidden.bmp", "DIR.BMP"}},
    };
    for (const Case& each : cases) {
        for (const std::string& name : everything) {
            if (name == "DIR.BMP") {
                fs::create_directory(name);
            } else {
                writeFileBytes(name, bytesOf("x"));
            }
        }
        deleteMatching(each.pattern);
        EXPECT_EQ(namesInCurrentDir(), each.left) << each.pattern;
    }
}

TEST(DosWildcards, NameAndExtensionAreMatchedApartAsDosPadsThem) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Name and extension are compared as blank-padded parts. FILE?.TXT matches FILE.TXT because
    // the ? meets a padding blank; F?LE.TXT fails on FLE.TXT because the ? takes the L and the
    // pattern's own L then meets E. A * covers the rest of its part, so the Z in A*Z.TXT has no
    // effect.
    const Case cases[] = {
        {"*.*", "S000P0.BMP", true},      {"*.*", "README", true},  // no extension: the padding matches
        {"*.BMP", "README", false},       {"*", "README", true},    // no dot: no extension asked for
        {"*", "NOTES.TXT", false},        {"*.", "README", true},
        {"*.", "NOTES.TXT", false},       {"FILE?.TXT", "FILE.TXT", true},  // a trailing ? may match nothing
        {"FILE?.TXT", "FILE1.TXT", true}, {"FILE?.TXT", "FILE12.TXT", false},
        {"FILE.TX?", "FILE.TX", true},    {"F?LE.TXT", "FLE.TXT", false},      // within a part ? is one character
        {"A*Z.TXT", "ABC.TXT", true},                                          // what follows * in its part is ignored
        {"S*.BMP", "S000P0.BMP", true},   {"s???p?.bmp", "S000P0.BMP", true},  // letter case aside
        {"*.B*", "S000P0.BMP", true},     {"*.B*", "S000P0", false},
        {"[1].*", "[1].bmp", true},                                       // brackets are name characters
        {"[1].*", "1.bmp", false},        {"*.*", ".hidden.bmp", false},  // hidden names match no pattern
        {"*.GZ", "ARCHIVE.TAR.GZ", true},                                 // the extension follows the last dot
    };
    for (const Case& each : cases) {
        EXPECT_EQ(matchesDosWildcard(each.pattern, each.name), each.matches) << each.pattern << " " << each.name;
    }
}

TEST_F(FilesDeathTest, DeleteMatchingNothingIsFileNotFound) {
    fs::create_directory("DIR.BMP");
    writeFileBytes("S000P0.BMP", bytesOf("x"));
    // "dir.bmp" names a folder, which is no match for deletion, and "*" without a dot asks for an
    // empty extension, which S000P0.BMP does not have. The other two match no name at all.
    for (const char* pattern : {"Sprites.m2", "*.txt", "dir.bmp", "*"}) {
        EXPECT_EXIT(
            (screenToErrorStream(), deleteMatching(pattern)), testing::ExitedWithCode(1),
            "File not found in module.*\nmok2dump: " + regexQuoted(pattern) + ": delete: No such file or directory\n")
            << pattern;
    }
}

TEST_F(FilesDeathTest, AFileThatMayNotBeDeletedIsAnAccessError) {
    const auto deleteInLockedFolder = [] {
        screenToErrorStream();
        becomeOrdinaryUser();
        mkdir("locked", 0755);
        writeFileBytes("locked/SPRITES.M2", bytesOf("x"));
        // Deleting a file needs write permission on its folder, not on the file, so the folder is
        // what gets locked, after the file is in it.
        chmod("locked", 0555);
        deleteMatching("locked/sprites.m2");
    };
    EXPECT_EXIT(deleteInLockedFolder(), testing::ExitedWithCode(1), "Path/File access error");
    fs::permissions("locked", fs::perms::all);
}

// COMSPEC set for one test, and unset again after it.
class CommandTest : public FilesTest {
protected:
    // Overriding TearDown replaces the base version, so it is called here to close the files and
    // leave the scratch folder.
    void TearDown() override {
        unsetenv("COMSPEC");
        unsetenv("MOK2_PROBE");
        FilesTest::TearDown();
    }
    static void writeScript(const char* name, std::string_view body) {
        writeFileBytes(name, bytesOf("#!/bin/sh\n" + std::string(body)));
        chmod(name, 0755);
    }
};

using CommandDeathTest = CommandTest;

TEST_F(CommandTest, RunsTheInterpreterWithSlashCAndTheLineAfterWhatWasPrinted) {
    // The pause shows the wait: without it the line after would come first.
    writeScript("probe", "sleep 0.2\nprintf '%s|%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" \"$MOK2_PROBE\"\n");
    setenv("COMSPEC", "./probe", 1);
    setenv("MOK2_PROBE", "inherited", 1);
    const auto runWithScreenInFile = [] {
        const int screen = open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The program and the command now write through the same open file and share its position,
        // so the file shows the true order of their output.
        dup2(screen, STDOUT_FILENO);
        // Output to a file is buffered, so this line is still in memory when runCommand starts. It
        // must be flushed before the command runs, or the command's text would come first.
        std::printf("Banner\n");
        runCommand("Diet  -OSprites.m2 -R Sprites.sqz");
        std::printf("after\n");
        std::exit(0);
    };
    EXPECT_EXIT(runWithScreenInFile(), testing::ExitedWithCode(0), "");
    // The count of 2 and the double blank after Diet show that the line is handed over as one
    // argument, neither split nor tidied.
    EXPECT_EQ(textOf(readFileBytes("screen.txt")), "Banner\n2|/C|Diet  -OSprites.m2 -R Sprites.sqz|inherited\nafter\n");
}

TEST_F(CommandTest, ALineOf124CharactersRuns) {
    writeScript("count", "printf '%s' \"$2\" > line.txt\n");
    setenv("COMSPEC", "./count", 1);
    const std::string line(124, 'x');
    runCommand(line);
    EXPECT_EQ(textOf(readFileBytes("line.txt")), line);
}

TEST_F(CommandDeathTest, ALongerLineIsAnIllegalFunctionCall) {
    // Leaves a file behind if it is run, so its absence later shows that the interpreter was not
    // started.
    writeScript("count", "touch ran\n");
    setenv("COMSPEC", "./count", 1);
    EXPECT_EXIT((screenToErrorStream(), runCommand(std::string(125, 'x'))), testing::ExitedWithCode(1),
                "Illegal function call in module.*\nmok2dump: ./count \\(named by COMSPEC\\): run: "
                "the command line is longer than 124 characters\n");
    EXPECT_FALSE(fs::exists("ran"));
}

TEST_F(CommandDeathTest, AnInterpreterThatCannotStartIsAnIllegalFunctionCall) {
    // Written without an execute bit, which even root needs to run a file. The third case, ".", is
    // a folder and is refused for the same stated reason.
    writeFileBytes("NOTEXEC", bytesOf("#!/bin/sh\n"));
    struct Case {
        const char* interpreter;
        const char* reason;
    };
    const Case cases[] = {
        {"/nonexistent/COMMAND.COM", "No such file or directory"},
        {"./NOTEXEC", "Permission denied"},
        {".", "Permission denied"},
    };
    for (const Case& each : cases) {
        setenv("COMSPEC", each.interpreter, 1);
        EXPECT_EXIT((screenToErrorStream(), runCommand("Diet")), testing::ExitedWithCode(1),
                    "Illegal function call in module.*\nmok2dump: " + std::string(each.interpreter) +
                        " \\(named by COMSPEC\\): run: " + each.reason + "\n")
            << each.interpreter;
    }
}

TEST_F(CommandDeathTest, NoProcessSlotLeftIsOutOfMemory) {
    // This program would succeed, so a failure has to come from creating the process.
    setenv("COMSPEC", "/bin/true", 1);
    const auto runWithoutProcessSlots = [] {
        screenToErrorStream();
        // Root is not held to the process limit, so it is given up before the limit is set. With a
        // limit of 0 the user may start no further process, and the fork is refused.
        becomeOrdinaryUser();
        const rlimit none{0, 0};
        setrlimit(RLIMIT_NPROC, &none);
        runCommand("Diet");
    };
    EXPECT_EXIT(runWithoutProcessSlots(), testing::ExitedWithCode(1), "Out of memory");
}

}  // namespace
