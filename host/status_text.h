#pragma once
// The status line's record and words, one rule for the terminal's line and
// the page's: the sprite on show, its size and palette and the message line,
// or, while an export runs, its progress alone.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

struct StatusRecord {
    bool spriteShown = false;
    int sprite = 0, width = 0, height = 0, palette = 0;
    std::string message;
    std::string shortMessage;  // the same in a few words, for a narrow terminal
    std::string exportFile;
    int exportWritten = 0, exportTotal = 0;
};

// An export writes thousands of files: its progress is shown this often.
inline constexpr std::chrono::milliseconds statusProgressInterval{50};

bool statusExportRunning(const StatusRecord& r);
// Nothing is said until a sprite is on show, nor while an export has
// written nothing yet.
bool statusHasText(const StatusRecord& r);
std::string statusText(const StatusRecord& r);
// The longest of the line's forms that takes fewer than `columns` columns,
// each shorter one keeping what changed last (the message, the export's
// count); the shortest when none does, for the caller to cut.
std::string statusText(const StatusRecord& r, std::size_t columns);

// A sprite shown clears the message line; the one shown after a finished
// export (the screen put back) ends the progress.
void recordSpriteShown(StatusRecord& r, int number, int width, int height);
void recordExportStarted(StatusRecord& r, int total);
void recordExportProgress(StatusRecord& r, std::string_view fileName, int written);
// The first and the last file of an export are always shown; the others
// when the interval has passed.
bool exportProgressShownAtOnce(const StatusRecord& r);
