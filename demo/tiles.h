#pragma once
// Tiles that fill their whole canvas: walls, ground, water.

#include "demo/canvas.h"
#include "demo/rng.h"

enum class TileKind { Bricks, Grass, Water, Stone, Planks, Lava, Sand, Roof, Ice, Metal, Checker, Hedge };

void drawTile(Canvas& canvas, TileKind kind, Rng& rng);
