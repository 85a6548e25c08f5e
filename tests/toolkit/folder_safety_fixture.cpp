/*
 * Compares states of a game folder as maps from names to bytes, and runs programs in the
 * background so that a test can act while they are halfway. A pause is arranged by adding
 * environment settings to a ProgramRun, so that has to come before the run is started. From then
 * on the two sides talk through files in the pause folder: waitUntilPaused looks for "paused", and
 * letGo writes "go". The process itself is then collected with waitFor.
 */
#include "toolkit/folder_safety_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "dos/diet/diet_codec.h"
#include "sprites/catalogue.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// Puts an end to the wait, so a program that never reaches its pause point fails the test instead
// of hanging it.
constexpr auto pauseDeadline = std::chrono::seconds(60);

}  // namespace

std::vector<std::uint8_t> blockOf(const std::vector<std::uint8_t>& data, int sprite) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const SpriteEntry& entry = catalogue[std::size_t(sprite)];
    return {data.begin() + entry.offset, data.begin() + entry.offset + spriteByteCount(entry)};
}

std::vector<std::uint8_t> unpacked(const fs::path& archive) { return diet::decompressFile(readFileBytes(archive)); }

FolderSnapshot everything(const fs::path& folder) {
    FolderSnapshot files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // Relative names let snapshots of different folders be compared with each other.
        const std::string name = entry.path().lexically_relative(folder).string();
        // is_regular_file follows links, hence the second check. Folders and links get no bytes
        // and count by name alone.
        files[name] =
            entry.is_regular_file() && !entry.is_symlink() ? readFileBytes(entry.path()) : std::vector<std::uint8_t>{};
    }
    return files;
}

// Names removed or changed come first, then those added, and no name appears twice.
std::vector<std::string> differences(const FolderSnapshot& before, const FolderSnapshot& after) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : before) {
        if (!after.contains(name) || after.at(name) != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : after) {
        if (!before.contains(name)) names.push_back(name);
    }
    return names;
}

std::vector<std::string> hiddenNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Only a real folder is let off. A file or link of the same name falls through to the next
        // branch and is reported, as its name starts with a dot.
        if (name == importHistoryName && entry.is_directory() && !entry.is_symlink()) {
            // The history is meant to be there; a temporary inside it is not.
            for (const std::string& inside : hiddenNames(entry.path())) names.push_back(name + "/" + inside);
        } else if (name.front() == '.') {
            names.push_back(name);
        }
    }
    return names;
}

pid_t startInBackground(const ProgramRun& run, const fs::path& errorFile) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int input = open("/dev/null", O_RDONLY);
        // Both output streams share this one open file and so its position, which keeps either
        // from writing over the other.
        const int output = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        // This must not return, or the child would carry on as a second copy of the tests.
        execInChild(run);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is taken up again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string textOf(const fs::path& path) {
    std::error_code missing;
    // With an error code given, a failed look-up counts as no file instead of throwing.
    if (!fs::exists(path, missing)) return {};
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

void preloadRacePoints(ProgramRun& run, std::vector<std::pair<std::string, std::string>> settings) {
    // Set for the run alone, so the test program itself is not affected.
    run.setEnvironment.emplace_back("LD_PRELOAD", MOK2_RACE_POINTS);
    // A sanitized build wants its runtime first; the preloaded library uses none of it.
    run.setEnvironment.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
    run.setEnvironment.insert(run.setEnvironment.end(), settings.begin(), settings.end());
}

void fullDiskAt(ProgramRun& run, const std::string& text) {
    preloadRacePoints(run, {{"MOK2_TEST_FULL_DISK_AT", text}});
}

PausePoint pauseWhenOpening(ProgramRun& run, const std::string& text, const fs::path& folder) {
    fs::create_directories(folder);
    // The folder is passed as an absolute path, so it holds whatever folder the run works in.
    preloadRacePoints(run,
                      {{"MOK2_TEST_PAUSE_OPENING", text}, {"MOK2_TEST_PAUSE_FOLDER", fs::absolute(folder).string()}});
    return {folder};
}

NamingPause pauseAroundNaming(ProgramRun& run, const std::string& text, const fs::path& folder) {
    // The run is told only the parent folder, so the names "before" and "after" have to match
    // those the preloaded library uses.
    const NamingPause pause{{folder / "before"}, {folder / "after"}};
    fs::create_directories(pause.before.folder);
    fs::create_directories(pause.after.folder);
    preloadRacePoints(
        run, {{"MOK2_TEST_PAUSE_NAMING", text}, {"MOK2_TEST_PAUSE_NAMING_FOLDER", fs::absolute(folder).string()}});
    return pause;
}

bool waitUntilPaused(const PausePoint& point) {
    return waitUntil([&] { return fs::exists(point.folder / "paused"); }, pauseDeadline);
}

void letGo(const PausePoint& point) { writeFileBytes(point.folder / "go", {}); }

void GameFolderSafety::SetUp() {
    GameFolderTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running without its pictures.
    ASSERT_EQ(toolkit({"export", "-C", "game", "-o", "edit", "--palette", "3", "--sprites", "42,100"}).exitStatus, 0);
    for (const char* picture : {"edit/S042P3.png", "edit/S100P3.png"}) {
        const ProgramResult edited = editOnePixel(picture);
        ASSERT_EQ(edited.exitStatus, 0) << edited.standardError;
    }
}

ProgramRun GameFolderSafety::importRun(const std::string& picture, const fs::path& folder) {
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    run.arguments = {"import", "-C", folder.string(), picture};
    return run;
}

void GameFolderSafety::makePristineAndBoth() {
    // Both copies are taken before the imports below, which go to both/ alone and leave game/ as
    // it was.
    fs::copy("game", "pristine", fs::copy_options::recursive);
    fs::copy("game", "both", fs::copy_options::recursive);
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
    // fatal failures.
    ASSERT_EQ(runProgram(importRun("edit/S042P3.png", "both")).exitStatus, 0);
    ASSERT_EQ(runProgram(importRun("edit/S100P3.png", "both")).exitStatus, 0);
}

void GameFolderSafety::addDataFile() {
    writeFileBytes(gameFolder / "Sprites.m2", unpacked(gameFolder / "Sprites.sqz"));
}
