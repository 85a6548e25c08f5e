#pragma once
// Larger pieces of a world: trees, mushrooms, houses, towers, clouds.

#include "demo/canvas.h"
#include "demo/rng.h"

namespace demo {

enum class SceneryKind { Tree, Pine, Mushroom, House, Tower, Cloud };

void drawScenery(Canvas& canvas, SceneryKind kind, Rng& rng);

}  // namespace demo
