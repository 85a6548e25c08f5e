/*
 * Defines the shared records once; start-up gives them their working contents.
 */
#include "app/program_state.h"

ViewerState viewerState;
PaletteBank paletteBank{};
std::optional<PreviewData> modPreview;
BmpHeader bmpHeader{};
std::unique_ptr<SpriteCatalogue> spriteCatalogue;
