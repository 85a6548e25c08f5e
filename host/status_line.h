#pragma once
// What the screen says, on one line of the terminal, for when no window shows
// the screen: the sprite on show and its size, the palette, the message line,
// and the progress of an export. The line is rewritten in place; it is shown
// only while the graphics screen is up without a window, and only when
// standard output is a terminal, so nothing of it reaches a pipe or a file.

#include <string_view>

// From the graphics stage on, until it ends (which ends the line too).
void startStatusLine(bool windowOpen);
void stopStatusLine();

// What the screen shows; each rewrites the line when its text changes.
// A sprite shown clears the message line, as it does on the screen.
void statusSpriteShown(int number, int width, int height);
void statusPaletteApplied(int number);
void statusMessage(std::string_view text);
// While an export runs: the file just written, and how many of all are.
// written == total ends the export's part of the line.
void statusExportProgress(std::string_view fileName, int written, int total);

// Ends the line, so that what is written next starts below it; the line is
// shown again at the next refresh. Safe in a signal handler.
void endStatusLine();
// Shows the line again where endStatusLine ended it.
void refreshStatusLine();
