#include "toolkit/commands/folder_watch.h"

#include "toolkit/output/tool_error.h"

// The page holds its game folder in memory and sees no folder on disk: its
// own controls import what is dropped on it instead.

FolderWatch::~FolderWatch() = default;

void startFolderWatch(FolderWatch&, const std::vector<std::filesystem::path>&) {
    throw ToolError("the page cannot watch a folder: drop the saved pictures on it instead");
}

FolderWake waitForFolderChanges(FolderWatch&, int) { return {}; }
