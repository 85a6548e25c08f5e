#pragma once
// The program-wide records, made at start-up and alive until the end.

#include <memory>
#include <optional>

#include "app/viewer_state.h"
#include "formats/game/bmp_header.h"
#include "formats/game/preview_file.h"
#include "palette/palette_bank.h"
#include "sprites/catalogue.h"

extern ViewerState viewerState;
extern PaletteBank paletteBank;
extern BmpHeader bmpHeader;
// Allocated during start-up, after the palette bank is loaded.
extern std::unique_ptr<SpriteCatalogue> spriteCatalogue;
// The game with mods over it that mok2dump --mod handed over; nothing when
// the viewer shows the folder as it is.
extern std::optional<PreviewData> modPreview;
