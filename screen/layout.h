#pragma once
// The parts of the screen that never change after start-up.

#include <span>
#include <string_view>

// "Palette:" and the 16 colour swatches with their numbers.
void drawPalettePanel();
// The sprite labels and the key help, a line a key.
void drawKeyPanel(std::span<const std::string_view> helpLines);
// The title block at the lower right.
void drawTitleBlock();
