#pragma once
// What the screen says, on one line of the terminal, for when no window shows
// the screen: the sprite on show and its size, the palette, the message line,
// and the progress of an export. The line is rewritten in place; it is shown
// only while the graphics screen is up without a window, and only when
// standard output is a terminal, so nothing of it reaches a pipe or a file.
// It owns its writes to that terminal: none while the program runs in the
// background, none with escape sequences where the terminal takes none.

#include <string_view>

// From the graphics stage on, until it ends (which ends the line too). A
// stopped line stays ended: nothing brings it back.
void startStatusLine(bool windowOpen);
void stopStatusLine();

// What the screen shows; each rewrites the line when its text changes.
// Nothing is shown before the first sprite is. A sprite shown clears the
// message line, as it does on the screen.
void statusSpriteShown(int number, int width, int height);
void statusPaletteApplied(int number);
// The message line's text, and the same in a few words for a narrow terminal.
void statusMessage(std::string_view text, std::string_view shortText);
// An export of `total` files begins: from now on the line shows its progress
// alone, and the sprite shown after it (the screen put back) ends that.
void statusExportStarted(int total);
// The file just written, and how many of all are.
void statusExportProgress(std::string_view fileName, int written);

// Ends the line, so that what is written next starts below it; the line is
// shown again at the next refresh. Safe in a signal handler.
void endStatusLine();
// Shows the line again where endStatusLine ended it, or whole at the
// terminal's new width after a resize.
void refreshStatusLine();
// Writes a report on standard error, starting below the line.
void writeBelowStatusLine(std::string_view text);
