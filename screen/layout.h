#pragma once
// The parts of the screen that never change after start-up.

// "Palette:" and the 16 colour swatches with their numbers.
void drawPalettePanel();
// The sprite labels and the key help.
void drawKeyPanel();
// The title block at the lower right.
void drawTitleBlock();
