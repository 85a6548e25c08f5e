#pragma once
// Tiles that fill their whole canvas: walls, ground, water.

#include "demo/canvas.h"
#include "demo/rng.h"

namespace demo {

enum class TileKind { Bricks, Grass, Water, Stone, Planks, Lava, Roof, Hedge };

void drawTile(Canvas& canvas, TileKind kind, Rng& rng);

}  // namespace demo
