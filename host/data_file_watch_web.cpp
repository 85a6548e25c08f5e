#include "host/data_file_watch.h"

// In the page the files live in the page's own memory, where no other
// program can change them: there is nothing to watch.

void startDataFileWatch(std::vector<std::string> names) { (void)names; }

void stopDataFileWatch() {}

std::vector<bool> takeDataFileChanges() { return {}; }
