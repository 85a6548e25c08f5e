#pragma once
// Reads text back from the graphics screen by matching each 8 x 8 cell
// against the glyphs, so tests can state the layout as strings.

#include <string>

// The characters in columns first to last of a text row; '?' for a cell that
// matches no glyph (a swatch, a sprite) or holds more than one colour besides 0.
std::string readTextRow(int row, int firstColumn, int lastColumn);

// The one colour other than 0 in a cell, 0 for a cell of colour 0 only, -1
// for a cell of several colours.
int cellColour(int row, int column);
