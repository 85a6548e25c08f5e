#pragma once
// A progress bar on standard error while a long command runs, drawn only
// when standard error is a terminal; nothing at all otherwise.

#include <string>
#include <string_view>

struct Progress {
    std::string label;
    int total = 0;
    int done = 0;
    int shownStep = -1;
    bool onTerminal = false;
    bool ended = false;

    Progress(std::string_view label, int total);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // Ends the bar's line, so that an error report that follows starts on its own.
    ~Progress();
};

void advanceProgress(Progress& progress);
void endProgress(Progress& progress);
