#pragma once
// The viewer's part in the game folder's turns: an advisory lock on the
// folder itself, which an import holds, alone, from before it reads the
// folder until its files are in place, and beside it the imports' lock file
// (dos/posix/lock_file.h), which the web page takes turns through alone. The
// viewer holds the one shared (other viewers may hold it too) and the other
// alone while the decompressor makes the sprite data file from the archive
// and while Esc deletes it, so that neither crosses an import's or the
// page's renames: a viewer started during an import unpacks the archive it
// put in place. Where the file system has no kernel locks the lock file
// serves alone; where the viewer can make no lock file (a folder it may not
// write) it goes on with what it has. A wait is named on standard error.

#include "dos/posix/lock_file.h"

struct GameFolderShared {
    GameFolderShared();  // waits while an import or the page holds the folder
    ~GameFolderShared();
    GameFolderShared(const GameFolderShared&) = delete;
    GameFolderShared& operator=(const GameFolderShared&) = delete;

    int descriptor = -1;
    HeldLockFile lockFile;
};

// Lets go of the lock now, if the viewer holds it: before a wait for a key
// that may last, so that no import waits behind the fatal report.
void letGoOfGameFolder();
