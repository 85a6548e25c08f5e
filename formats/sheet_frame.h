#pragma once
// One sprite's rectangle on a sheet, and the sheet's size, apart from the
// atlas's JSON so that the atlas reader's users do not compile the JSON
// library; the atlas's reader and writer share them.

struct SheetFrame {
    int sprite = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct AtlasSize {
    int width = 0;
    int height = 0;
};

// Where a sprite smaller than its cell of a grid sheet sits in it.
enum class CellAlign { topLeft, centre };

// How far into its cell a sprite of that length lies, across or down.
constexpr int cellOffset(CellAlign align, int cellLength, int spriteLength) {
    return align == CellAlign::centre ? (cellLength - spriteLength) / 2 : 0;
}
