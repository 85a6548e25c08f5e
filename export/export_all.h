#pragma once
#include "formats/game/bmp_header.h"
#include "palette/palette_bank.h"
#include "sprites/catalogue.h"

// Writes every sprite in every palette, S000P0.bmp to S459P9.bmp, showing
// each sprite once and applying each palette in turn. Leaves sprite 459 in
// palette 9 on the screen.
void exportAll(const SpriteCatalogue& catalogue, const PaletteBank& bank, const BmpHeader& header);
