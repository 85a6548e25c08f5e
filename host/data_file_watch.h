#pragma once
// Notice of files in the current directory being replaced or rewritten by
// another program (an import while the viewer runs), from the kernel: a look
// costs one system call and never waits. While a watch runs, news of a change
// wakes the window's wait for events (wakeHostWait), once until it is looked at.

#include <string>
#include <vector>

// From here on, completed changes to the files of these names (matched as
// DOS matches names, in any case) are noted. Where the kernel cannot watch,
// none ever is.
void startDataFileWatch(std::vector<std::string> names);
// Ends the watch and its thread; registered as a clean-up by the start.
void stopDataFileWatch();

// For each name, in the order given, whether the file changed since the last
// look: renamed over the name, or closed by a writer that wrote to it.
// Opening and closing without a write, as the viewer itself reads its files,
// is no change.
std::vector<bool> takeDataFileChanges();
