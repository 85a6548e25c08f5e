#pragma once
// What the tests of the game folder's safety share: a folder with two edited
// pictures to import, snapshots that show every name a command added, removed
// or changed, and programs run in the background to race each other.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/game_folder_fixture.h"

inline constexpr int firstSprite = 42;
inline constexpr int secondSprite = 100;

// One sprite's bytes in the unpacked data.
std::vector<std::uint8_t> blockOf(const std::vector<std::uint8_t>& data, int sprite);

std::vector<std::uint8_t> unpacked(const std::filesystem::path& archive);

// Every name under the folder, links not followed, with the bytes of regular files.
FolderSnapshot everything(const std::filesystem::path& folder);

// The names added, removed or changed from one snapshot to the other.
std::vector<std::string> differences(const FolderSnapshot& before, const FolderSnapshot& after);

// The hidden folder where the imports' history is kept.
inline constexpr const char* importHistoryName = ".mok2dump-history";

// The temporaries in the folder: any hidden name but the history's, and any
// hidden name inside the history.
std::vector<std::string> hiddenNames(const std::filesystem::path& folder);

// Starts the program with standard input from /dev/null and its output into a file.
pid_t startInBackground(const ProgramRun& run, const std::filesystem::path& errorFile = "/dev/null");

// The exit status, or -1 for a program ended by a signal.
int waitFor(pid_t pid);

// The text of a file, empty when there is none.
std::string textOf(const std::filesystem::path& path);

// The run preloads tests/tools/race_points.cpp with these settings.
void preloadRacePoints(ProgramRun& run, std::vector<std::pair<std::string, std::string>> settings);

// The run's temporaries whose names hold `text` cannot be made: the disk is full there.
void fullDiskAt(ProgramRun& run, const std::string& text);

// A pause point of race_points: the run waits, once it opens a path holding
// `text`, until the test has done its part.
struct PausePoint {
    std::filesystem::path folder;  // where the program says it paused, and the test says go
};
PausePoint pauseWhenOpening(ProgramRun& run, const std::string& text, const std::filesystem::path& folder);
// True once the program has paused there, false when it did not within a minute.
bool waitUntilPaused(const PausePoint& point);
void letGo(const PausePoint& point);

// The pause points on either side of the run's first link or rename whose new
// name holds `text`.
struct NamingPause {
    PausePoint before;
    PausePoint after;
};
NamingPause pauseAroundNaming(ProgramRun& run, const std::string& text, const std::filesystem::path& folder);

class GameFolderSafety : public GameFolderTest {
protected:
    // game/, and edit/S042P3.png and edit/S100P3.png exported and edited.
    void SetUp() override;
    static ProgramRun importRun(const std::string& picture, const std::filesystem::path& folder = gameFolder);
    // An unpacked Sprites.m2 beside the archive, as while a viewer runs there.
    static void addDataFile();
    // pristine/, a copy of game/, and both/, a copy with both edits imported
    // one after the other: what a game folder must end as after two imports.
    static void makePristineAndBoth();
};
