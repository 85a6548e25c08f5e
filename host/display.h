#pragma once
// The display as the program sees it: graphics mode over the card model, and
// before enterGraphicsMode (and after the start-up mode is set again) text on
// the console, as it would be on the DOS text screen. Each drawing operation
// lets the host show the frame it makes.

#include <string_view>

#include "pc/text_screen.h"

// Mode 0Dh: all pixels colour 0, default colour registers; opens the window
// (or runs without one, said once on stderr, where no display can be opened).
void enterGraphicsMode();
bool graphicsModeActive();
// Sets the start-up mode again if it was changed: closes the window.
void restoreStartupMode();

// In graphics mode the text goes to the cells (drawTextCells), else to the console.
void writeText(std::string_view text, LineEnd lineEnd);
// A blank (or "-"), the digits, one blank: 7 gives " 7 ".
void writeNumber(int number, LineEnd lineEnd);
// Right-aligned in 3 characters, blank-padded, nothing after: 7 gives "  7".
void writeNumberField(int number, LineEnd lineEnd);

// Both corners included, clipped to the screen.
void fillBox(int x1, int y1, int x2, int y2, int colour);
// The second corner given relative to the first.
void fillBoxRelative(int x1, int y1, int dx, int dy, int colour);
