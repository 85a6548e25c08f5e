#pragma once
// Which files of a watched folder an editor has finished saving, from the
// kernel's events about them. Editors save in place, through a temporary
// renamed over the file, or by deleting and making it again: each way ends
// in one completed save, and a file still being written is never counted.

#include <set>
#include <string>
#include <vector>

enum class FileEvent {
    created,
    modified,
    closedAfterWriting,  // closed by a writer, whether it wrote or not
    movedIn,             // renamed into the folder or over the name
    removed,             // deleted, or renamed away
};

struct SaveTracker {
    std::vector<std::string> saved;      // completed saves not yet taken, in the order they completed
    std::set<std::string> touched;       // made or written since its last completed save
    std::set<std::string> beingWritten;  // written and not yet closed
};

void noteFileEvent(SaveTracker& tracker, FileEvent event, const std::string& name);

// True when nothing is half-written: the saves may be taken.
bool savesComplete(const SaveTracker& tracker);

// True when every file made or written has been closed or renamed into place
// since: no file of the burst is known to be on its way.
bool savesWhole(const SaveTracker& tracker);

// The completed saves, each name once; the tracker keeps the files still
// being written.
std::vector<std::string> takeSaves(SaveTracker& tracker);
