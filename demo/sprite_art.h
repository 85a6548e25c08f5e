#pragma once
// The demo sprite set: what each catalogue entry shows, chosen from its size
// and shape and seeded by its index, and the whole sprite data file.

#include <cstdint>
#include <vector>

#include "demo/canvas.h"
#include "sprites/catalogue.h"

// The picture of entry `index`, at the entry's size.
Canvas drawDemoSprite(const SpriteCatalogue& catalogue, int index);
// All sprites packed into bit planes, back to back in index order.
std::vector<std::uint8_t> buildSpriteData(const SpriteCatalogue& catalogue);
