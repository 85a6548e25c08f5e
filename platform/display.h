#pragma once
// Display services over the card model: graphics mode, text in 40 x 25 cells
// of 8 x 8 pixels with the code page 437 glyphs, boxes and pixel reads.
// Before enterGraphicsMode (and after the start-up mode is set again) text
// goes to the console, as it would on the DOS text screen.

#include <string_view>

inline constexpr int textColumns = 40;
inline constexpr int textRows = 25;
inline constexpr int cellSizePx = 8;

enum class LineEnd { no, yes };

// Mode 0Dh: all pixels colour 0, default colour registers; opens the window
// (or runs without one, said once on stderr, where no display can be opened).
void enterGraphicsMode();
bool graphicsModeActive();
// Sets the start-up mode again if it was changed: closes the window.
void restoreStartupMode();

void setTextColor(int colour);
void setCursor(int row, int column);   // rows 1-25, columns 1-40
void setCursorColumn(int column);       // keeps the row
int cursorRow();
int cursorColumn();

// One cell per byte from the cursor; a character replaces its whole cell,
// glyph in the text colour over colour 0. A character due past column 40
// first moves to column 1 of the next row; a line end moves there too.
void writeText(std::string_view text, LineEnd lineEnd);
// A blank (or "-"), the digits, one blank: 7 gives " 7 ".
void writeNumber(int number, LineEnd lineEnd);
// Right-aligned in 3 characters, blank-padded, nothing after: 7 gives "  7".
void writeNumberField(int number, LineEnd lineEnd);

// Both corners included, clipped to the screen.
void fillBox(int x1, int y1, int x2, int y2, int colour);
// The second corner given relative to the first.
void fillBoxRelative(int x1, int y1, int dx, int dy, int colour);

int readPixel(int x, int y);
