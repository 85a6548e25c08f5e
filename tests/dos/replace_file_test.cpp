// Files replaced whole, for every program that writes one.

#include "dos/posix/replace_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Checks that a file is replaced as a whole and that failed or abandoned writes leave no temporary
// behind. Each fixture test runs in a scratch folder entered in SetUp and left in TearDown, so its
// relative paths stay there, and names() lets it demand that exactly the expected entries remain.
// The one-call writeFileReplacing comes first, then the two-step form, where a PreparedReplacement
// carries the temporary's path from preparing to completing or discarding. The last two tests need
// no folder: one matches names, the other changes the process's umask.
class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override { dir = enterScratchDir(); }
    void TearDown() override { leaveScratchDir(dir); }
    static std::set<std::string> names(const fs::path& folder) {
        std::set<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
    ScratchDir dir;
};

TEST_F(ReplaceFile, ReplacesWholeWithTheGivenModeAndLeavesNothingElse) {
    writeFileBytes("out.bin", {1, 2, 3, 4, 5});
    const std::vector<std::uint8_t> bytes = {9, 8};
    const ReplaceOutcome outcome = writeFileReplacing("out.bin", bytes, 0640);
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(readFileBytes("out.bin"), bytes);
    struct stat info {};
    ASSERT_EQ(stat("out.bin", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The exact set, not just the presence of out.bin, is what shows that the temporary is gone.
    EXPECT_EQ(names("."), std::set<std::string>{"out.bin"});
}

TEST_F(ReplaceFile, AFailureNamesItsStepAndRemovesTheTemporary) {
    // Renaming over a folder fails after the temporary was written and flushed.
    fs::create_directory("taken");
    const ReplaceOutcome overFolder = writeFileReplacing("taken", std::vector<std::uint8_t>{1}, 0644);
    EXPECT_EQ(overFolder.failedStep, ReplaceStep::rename);
    EXPECT_NE(overFolder.error, 0);
    EXPECT_EQ(names("."), std::set<std::string>{"taken"});

    // The temporary is made beside its target, so a missing folder already fails at the first
    // step, before there is anything to clean up.
    const ReplaceOutcome noFolder = writeFileReplacing("no-such-folder/out.bin", std::vector<std::uint8_t>{1}, 0644);
    EXPECT_EQ(noFolder.failedStep, ReplaceStep::createTemporary);
}

TEST_F(ReplaceFile, WritesThroughASymbolicLinkAndRefusesALoop) {
    fs::create_directory("real");
    writeFileBytes("real/target.bin", {1});
    fs::create_symlink("real/target.bin", "link.bin");
    // The target does not exist yet: writing through this link has to create real/made.bin, not
    // put a regular file in the link's place.
    fs::create_symlink("real/made.bin", "dangling.bin");
    const std::vector<std::uint8_t> bytes = {7, 7};
    ASSERT_TRUE(writeFileReplacing("link.bin", bytes, 0644).succeeded());
    ASSERT_TRUE(writeFileReplacing("dangling.bin", bytes, 0644).succeeded());
    EXPECT_TRUE(fs::is_symlink("link.bin"));
    EXPECT_TRUE(fs::is_symlink("dangling.bin"));
    EXPECT_EQ(readFileBytes("real/target.bin"), bytes);
    EXPECT_EQ(readFileBytes("real/made.bin"), bytes);
    EXPECT_EQ(names("real"), (std::set<std::string>{"target.bin", "made.bin"}));

    // A link to itself never reaches a file, so following it must end with ELOOP and leave the
    // link as it was.
    fs::create_symlink("loop.bin", "loop.bin");
    const ReplaceOutcome loop = writeFileReplacing("loop.bin", bytes, 0644);
    EXPECT_EQ(loop.failedStep, ReplaceStep::followLink);
    EXPECT_EQ(loop.error, ELOOP);
    EXPECT_TRUE(fs::is_symlink("loop.bin"));
}

TEST_F(ReplaceFile, InTwoStepsTheFileIsWholeBesideItsPlaceUntilItIsPutThere) {
    writeFileBytes("out.bin", {1});
    const std::vector<std::uint8_t> bytes = {4, 5, 6};
    PreparedReplacement prepared;
    ASSERT_TRUE(prepareReplacement("out.bin", bytes, 0600, "import", prepared).succeeded());
    // Preparing must not touch the target: the old byte is still there while the new three wait in
    // the temporary.
    EXPECT_EQ(readFileBytes("out.bin"), std::vector<std::uint8_t>{1});
    EXPECT_EQ(readFileBytes(prepared.temporary), bytes);
    EXPECT_TRUE(isReplacementTemporary(prepared.temporary.filename().string(), "import"));
    // Locked until it is in place: a clean-up takes it for a live writer's.
    EXPECT_FALSE(removeIfLeftBehind(prepared.temporary));
    ASSERT_TRUE(completeReplacement(prepared).succeeded());
    EXPECT_EQ(readFileBytes("out.bin"), bytes);
    EXPECT_EQ(names("."), std::set<std::string>{"out.bin"});

    // The same object is used again after its completion. This time the replacement is dropped, so
    // out.bin must keep 4, 5, 6 and the folder must hold no temporary.
    ASSERT_TRUE(prepareReplacement("out.bin", std::vector<std::uint8_t>{9}, 0600, "import", prepared).succeeded());
    discardReplacement(prepared);
    EXPECT_EQ(readFileBytes("out.bin"), bytes);
    EXPECT_EQ(names("."), std::set<std::string>{"out.bin"});
}

// One whose writer is gone holds no lock, and is removed; a name that is no
// regular file (a link to a file elsewhere) is left alone.
TEST_F(ReplaceFile, ATemporaryNobodyHoldsLockedIsLeftBehindAndRemoved) {
    writeFileBytes(".out.bin.partial-a1b2c3", {1});
    writeFileBytes("elsewhere.bin", {2});
    fs::create_symlink("elsewhere.bin", ".out.bin.partial-d4e5f6");
    EXPECT_TRUE(removeIfLeftBehind(".out.bin.partial-a1b2c3"));
    EXPECT_FALSE(removeIfLeftBehind(".out.bin.partial-d4e5f6"));
    // A name that does not exist counts as nothing removed, not as an error.
    EXPECT_FALSE(removeIfLeftBehind(".out.bin.partial-nosuch"));
    EXPECT_EQ(names("."), (std::set<std::string>{".out.bin.partial-d4e5f6", "elsewhere.bin"}));
}

// What a program may take for its own temporaries, and so remove.
TEST(ReplacementTemporaries, OnlyHiddenNamesOfTheKindWithSixUniqueCharactersAreTheirs) {
    const struct {
        const char* entry;
        bool ofImport;
    } cases[] = {
        {".Sprites.sqz.import-AbC123", true},
        {".Sprites.m2.orig.import-x_Y9z0", true},
        {".Sprites.sqz.partial-AbC123", false},  // another kind
        {"Sprites.sqz.import-AbC123", false},    // not hidden
        {".Sprites.sqz.import-AbC12", false},    // five characters
        {".Sprites.sqz.import-AbC1234", false},  // seven
        {".Sprites.sqz.simport-AbC123", false},
        {".import-AbC123", false},  // no file's name
        {".Sprites.sqz", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isReplacementTemporary(c.entry, "import"), c.ofImport) << c.entry;
    }
}

}  // namespace

TEST(NewFilePermissions, AreReadAndWriteLessTheMaskButNeverUnreadableToTheOwner) {
    struct Case {
        mode_t mask;
        unsigned permissions;
    };
    // 0777 is what the web page's runtime gives when nobody has set a mask.
    const Case cases[] = {{022, 0644}, {077, 0600}, {0, 0666}, {0277, 0400}, {0777, 0600}, {0477, 0600}};
    // umask can only be read by setting it, so the old mask is kept from this call and put back
    // after the loop. The mask belongs to the whole process, and the loop uses EXPECT, which does
    // not return early, so that the restoring call is reached.
    const mode_t kept = ::umask(022);
    for (const Case& c : cases) {
        ::umask(c.mask);
        // The rule is 0666 without the mask's bits, and 0600 when that would take the owner's read
        // bit. Mask 0277 leaves 0400, which the owner can read, so it stands; 0477 leaves 0200,
        // which the owner cannot, so 0600 is given.
        EXPECT_EQ(newFilePermissions(), c.permissions) << std::oct << c.mask;
    }
    ::umask(kept);
}
