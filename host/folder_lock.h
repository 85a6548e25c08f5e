#pragma once
// The viewer's part in the game folder's lock: an advisory lock on the folder
// itself, which an import holds, alone, from before it reads the folder until
// its files are in place. The viewer holds it shared (other viewers may hold
// it too) while the decompressor makes the sprite data file from the archive
// and while Esc deletes it, so that neither crosses an import's renames: a
// viewer started during an import unpacks the archive it put in place. Where
// the file system has no such locks, the viewer takes turns with the imports
// through their lock file instead (dos/posix/lock_file.h), alone; where it
// can make none either (a folder it may not write) it goes on without.

#include "dos/posix/lock_file.h"

struct GameFolderShared {
    GameFolderShared();  // waits while an import holds the lock
    ~GameFolderShared();
    GameFolderShared(const GameFolderShared&) = delete;
    GameFolderShared& operator=(const GameFolderShared&) = delete;

    int descriptor = -1;
    HeldLockFile lockFile;
};

// Lets go of the lock now, if the viewer holds it: before a wait for a key
// that may last, so that no import waits behind the fatal report.
void letGoOfGameFolder();
