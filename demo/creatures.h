#pragma once
// Little monsters, drawn to fill the canvas they are given. Bodies are
// mirror-symmetric; each kind has its own build, and the generator varies
// proportions, materials, eyes and extras.

#include "demo/canvas.h"
#include "demo/rng.h"

namespace demo {

enum class CreatureKind { Biped, Bug, Blob, Ghost, Bat, Crab, Spider, Golem, FloatingEye, Skull };

void drawCreature(Canvas& canvas, CreatureKind kind, Rng& rng);

}  // namespace demo
