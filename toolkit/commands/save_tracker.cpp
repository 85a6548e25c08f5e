#include "toolkit/commands/save_tracker.h"

#include <algorithm>

namespace {

void forgetSave(SaveTracker& tracker, const std::string& name) { std::erase(tracker.saved, name); }

void addSave(SaveTracker& tracker, const std::string& name) {
    forgetSave(tracker, name);
    tracker.saved.push_back(name);
}

}  // namespace

void noteFileEvent(SaveTracker& tracker, FileEvent event, const std::string& name) {
    switch (event) {
    case FileEvent::created: tracker.touched.insert(name); break;
    case FileEvent::modified:
        tracker.touched.insert(name);
        tracker.beingWritten.insert(name);
        break;
    case FileEvent::closedAfterWriting:
        // A program that opened the file for writing and wrote nothing (a
        // viewer reading its data file) saved nothing.
        if (tracker.touched.erase(name) != 0) {
            addSave(tracker, name);
        }
        tracker.beingWritten.erase(name);
        break;
    case FileEvent::movedIn:
        tracker.touched.erase(name);
        tracker.beingWritten.erase(name);
        addSave(tracker, name);
        break;
    case FileEvent::removed:
        // A save deleted before it settled is no save; a new file of the name
        // may follow it.
        tracker.touched.erase(name);
        tracker.beingWritten.erase(name);
        forgetSave(tracker, name);
        break;
    }
}

bool savesComplete(const SaveTracker& tracker) { return tracker.beingWritten.empty(); }

bool savesWhole(const SaveTracker& tracker) { return tracker.touched.empty() && tracker.beingWritten.empty(); }

std::vector<std::string> takeSaves(SaveTracker& tracker) {
    std::vector<std::string> saves;
    saves.swap(tracker.saved);
    return saves;
}
