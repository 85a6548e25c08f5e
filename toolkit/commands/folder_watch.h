#pragma once
// Folders watched through the kernel (inotify), with the signals that end a
// watch (dos/posix/ending_signals.h) taken in the same wait, so that a watch
// sleeps until something happens and is never cut off half-way through its
// work.

#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/commands/save_tracker.h"

struct FolderChange {
    std::size_t folder = 0;  // its place in the list given to startFolderWatch
    FileEvent event = FileEvent::modified;
    std::string name;
};

struct FolderWake {
    std::vector<FolderChange> changes;
    std::vector<std::size_t> foldersGone;  // removed, moved away, or no longer watchable
    bool eventsLost = false;               // the kernel's queue overflowed
    bool endAsked = false;                 // a signal asked the watch to end
};

struct FolderWatch {
    int eventsFd = -1;
    int signalFd = -1;
    std::vector<int> watches;  // one per folder

    FolderWatch() = default;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    // Lets the ending signals through again; one that came meanwhile stays pending.
    ~FolderWatch();
};

// From here on the ending signals wait for waitForFolderChanges. Throws
// ToolError naming a folder that cannot be watched.
void startFolderWatch(FolderWatch& watch, const std::vector<std::filesystem::path>& folders);

// Waits at most waitMs (-1: as long as it takes) for changes or a signal.
FolderWake waitForFolderChanges(FolderWatch& watch, int waitMs);
