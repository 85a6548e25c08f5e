/*
 * Draws the bar in place by returning to the start of the line, so nothing else should print to
 * standard error until endProgress adds the newline.
 */
#include "toolkit/commands/progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int barCells = 40;

void drawBar(const Progress& progress) {
    // Multiplying first keeps the integer division useful: 3 of 8 gives 120 / 8 = 15 cells. A
    // total of zero shows a full bar.
    const int filled = progress.total == 0 ? barCells : progress.done * barCells / progress.total;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(barCells, ' ');
    std::fprintf(stderr, "\r%s [%s] %d/%d", progress.label.c_str(), bar.c_str(), progress.done, progress.total);
    std::fflush(stderr);
}

}  // namespace

Progress::Progress(std::string_view name, int count)
    : label(name), total(count), onTerminal(isatty(STDERR_FILENO) == 1) {
    if (onTerminal) {
        drawBar(*this);
    }
}

Progress::~Progress() { endProgress(*this); }

void advanceProgress(Progress& progress) {
    ++progress.done;
    // Redrawn only when a cell fills, and at the end.
    const int step = progress.done * barCells / (progress.total == 0 ? 1 : progress.total);
    if (progress.onTerminal && (step != progress.shownStep || progress.done == progress.total)) {
        progress.shownStep = step;
        drawBar(progress);
    }
}

void endProgress(Progress& progress) {
    if (progress.onTerminal && !progress.ended) {
        std::fputc('\n', stderr);
    }
    // Lets the destructor call this again after an explicit end without a second newline.
    progress.ended = true;
}
