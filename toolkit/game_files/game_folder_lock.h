#pragma once
// Imports into one game folder take turns. Each holds the folder's lock from
// before it reads the folder until its files are in place: an advisory lock
// on the folder itself, which needs no write permission, and beside it the
// lock file (dos/posix/lock_file.h) that the web page, which cannot take the
// kernel's lock, takes turns through. Where the file system has no such
// locks (some network ones), the lock file alone serves; where neither can
// be had the import is refused. The viewer takes the same turns while it
// unpacks the archive (host/folder_lock.h); the other commands read the
// folder as always, and see each file old or new, whole.

#include <filesystem>
#include <string_view>

#include "dos/posix/lock_file.h"

// The kind of temporary an import makes beside a game file while it is being
// made whole: ".Sprites.sqz.import-XXXXXX". Only imports make them, and only
// under the lock, so one found by the holder was left by a killed import.
inline constexpr std::string_view importTemporaryKind = "import";

struct FolderLock {
    // Waits, saying so in one line, while another import holds it. Says in
    // one line when it takes turns through the lock file. Throws ToolError
    // when the folder cannot be opened, or neither lock can be had.
    explicit FolderLock(const std::filesystem::path& gameFolder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    std::filesystem::path folder;
    int descriptor = -1;
    HeldLockFile lockFile;  // when it could be made
};

// Removes the temporaries that killed imports left in the folder, and those
// of the lock file's that a killed program left.
void removeLeftTemporaries(const FolderLock& lock);
