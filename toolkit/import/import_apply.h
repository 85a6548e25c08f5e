#pragma once
// Putting an import's changed sprites into the game folder. An import plans,
// then applies under the folder's lock; a caller that imports again and
// again (a live import) does the same each time:
//
//     const FolderLock lock(folder);        // waits for another import to finish
//     removeLeftTemporaries(lock);
//     const GameFolder game = readGameFolder(folder);
//     ImportPlan plan;  ... addToPlan(plan, source, context) for each picture ...
//     const std::vector<std::string> written = applySpriteChanges(lock, game, changedSprites(plan));
//
// A plan made before the lock was taken may be applied too: the data on disk
// is compared with what the plan was made from, and a change is refused.
// Ctrl+C or another ending signal during the apply ends the program once the
// files are all in place, or their temporaries removed.

#include <string>
#include <vector>

#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/import/sprite_import.h"

// Writes the changed sprites where the viewer reads them, all or nothing:
// into the archive (packed in the era of the old one and proved to unpack to
// the new data), and into an unpacked data file beside it or in its place,
// the first time keeping each old file as NAME.orig. Every byte the changes
// do not cover is kept. Returns a line for each file written. Throws
// ToolError, with nothing written, when the folder's sprite data is no longer
// what `game` holds, a file is read-only or a link to another game file, or
// a file cannot be made whole.
std::vector<std::string> applySpriteChanges(const FolderLock& lock, const GameFolder& game,
                                            const std::vector<SpriteChange>& changes);

// The same, added to an update that puts other files in place with them
// (the palette bank of the same burst), for the caller to commit.
void addSpriteChanges(GameFilesUpdate& update, const FolderLock& lock, const GameFolder& game,
                      const std::vector<SpriteChange>& changes);
