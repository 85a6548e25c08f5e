#pragma once
// Display services over the card that need no host: text in 40 x 25 cells of
// 8 x 8 pixels with the code page 437 glyphs, boxes and pixel reads. The host's
// display (host/display.h) chooses between them and the console and shows the
// frames they make.

#include <string_view>

inline constexpr int textColumns = 40;
inline constexpr int textRows = 25;
inline constexpr int cellSizePx = 8;

enum class LineEnd { no, yes };

struct TextCursor {
    int row = 1;
    // 41 after a character in column 40: the wrap waits for the next character,
    // so that a line end there moves down one row only.
    int column = 1;
};

struct TextScreen {
    TextCursor cursor;
    int textColour = 15;
};
extern TextScreen textScreen;

void setTextColor(int colour);
void setCursor(int row, int column);  // rows 1-25, columns 1-40
void setCursorColumn(int column);     // keeps the row
// The cursor to row 1, column 1; with the text colour too, as a mode set leaves them.
void homeTextCursor();
void resetTextScreen();

// One cell per byte from the cursor; a character replaces its whole cell,
// glyph in the text colour over colour 0. A character due past column 40
// first moves to column 1 of the next row; a line end moves there too.
void drawTextCells(std::string_view text, LineEnd lineEnd);

// Both corners included, clipped to the screen.
void drawBox(int x1, int y1, int x2, int y2, int colour);

int readPixel(int x, int y);
