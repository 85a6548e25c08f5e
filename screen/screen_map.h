#pragma once
// Where everything stands on the 320 x 200 screen. Rows and columns are
// 8 x 8 text cells counted from 1; pixel positions are (x, y) from the top left.

#include "host/display.h"

inline constexpr int textColour = 6;  // all text, over a cell background of colour 0
inline constexpr int backgroundColour = 0;

// The sprite area: the largest width and the largest height in the catalogue.
inline constexpr int spriteAreaRightPx = 103;
inline constexpr int spriteAreaBottomPx = 69;

// The three numbers beside "Sprite:", " Width:" and "Height:".
inline constexpr int spriteNumberRow = 1;
inline constexpr int spriteWidthRow = 2;
inline constexpr int spriteHeightRow = 3;
inline constexpr int spriteFieldColumn = 22;
inline constexpr int spriteLabelColumn = 14;

inline constexpr int paletteLabelColumn = 30;
inline constexpr int paletteNumberRow = 1;
inline constexpr int paletteNumberColumn = 38;
inline constexpr int swatchColumn = 32;
inline constexpr int firstSwatchRow = 2;

inline constexpr int keysLabelRow = 10;

inline constexpr int titleBlockRow = 18;
inline constexpr int titleBlockColumn = 28;

// Row 23, columns 1 to 28: the report of the last dump ("Sprite dumped in
// S000P0.bmp." is 28 characters).
inline constexpr int messageLineRow = 23;
inline constexpr int messageLineColumns = 28;
inline constexpr int messageLineTopPx = (messageLineRow - 1) * cellSizePx;      // 176
inline constexpr int messageLineBottomPx = messageLineTopPx + cellSizePx - 1;   // 183
inline constexpr int messageLineRightPx = messageLineColumns * cellSizePx - 1;  // 223
