/*
 * Defines the shared records; spriteCatalogue stays null until prepareViewer allocates it.
 */
#include "app/program_state.h"

ViewerState viewerState;
PaletteBank paletteBank{};
BmpHeader bmpHeader{};
std::unique_ptr<SpriteCatalogue> spriteCatalogue;
