#pragma once
// The demo sprite set: what each catalogue entry shows, chosen from its size
// and shape and seeded by its index, and the whole sprite data file.

#include <cstdint>
#include <vector>

#include "demo/canvas.h"
#include "sprites/catalogue.h"

namespace demo {

// Two sprites of one size look alike when this share of the pixels that
// either paints are the same.
inline constexpr int lookAlikePercent = 80;

// The picture of entry `index`, at the entry's size; another variant is
// another picture of the same kind of size.
Canvas drawDemoSprite(const SpriteCatalogue& catalogue, int index, int variant);
bool looksAlike(const Canvas& first, const Canvas& second);
// All 460 in index order, none looking like an earlier one.
std::vector<Canvas> drawDemoSprites(const SpriteCatalogue& catalogue);
// All sprites packed into bit planes, back to back in index order.
std::vector<std::uint8_t> buildSpriteData(const SpriteCatalogue& catalogue);

}  // namespace demo
