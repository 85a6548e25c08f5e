#pragma once
// The program-wide records, made at start-up and alive until the end.

#include <memory>

#include "app/viewer_state.h"
#include "formats/game/bmp_header.h"
#include "palette/palette_bank.h"
#include "sprites/catalogue.h"

extern ViewerState viewerState;
extern PaletteBank paletteBank;
extern BmpHeader bmpHeader;
// Allocated during start-up, after the palette bank is loaded.
extern std::unique_ptr<SpriteCatalogue> spriteCatalogue;
