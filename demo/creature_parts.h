#pragma once
// The creature drawers, by how the creature gets about; creatures.cpp picks among them.

#include "demo/canvas.h"
#include "demo/rng.h"

namespace demo {

// walkers.cpp: on two legs or many, standing on the ground.
void drawBiped(Canvas& canvas, Rng& rng);
void drawGolem(Canvas& canvas, Rng& rng);
void drawCrab(Canvas& canvas, Rng& rng);

// crawlers.cpp: six legs or eight.
void drawBug(Canvas& canvas, Rng& rng);
void drawSpider(Canvas& canvas, Rng& rng);

// floaters.cpp: oozing, hovering or flying.
void drawBlob(Canvas& canvas, Rng& rng);
void drawGhost(Canvas& canvas, Rng& rng);
void drawBat(Canvas& canvas, Rng& rng);
void drawFloatingEye(Canvas& canvas, Rng& rng);
void drawSkull(Canvas& canvas, Rng& rng);

}  // namespace demo
