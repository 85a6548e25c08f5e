/*
 * Free functions with one shared signature. Canvas and generator are passed by reference, so the
 * draws a function makes move on the generator that its caller keeps using. A new drawer needs a
 * definition in its family's source and a case in drawItem.
 */
#pragma once
// The item drawers, by family; items.cpp picks among them.

#include "demo/canvas.h"
#include "demo/rng.h"

namespace demo {

// weapons_and_tools.cpp
void drawSword(Canvas& canvas, Rng& rng);
void drawAxe(Canvas& canvas, Rng& rng);
void drawStaff(Canvas& canvas, Rng& rng);
void drawTorch(Canvas& canvas, Rng& rng);
void drawKey(Canvas& canvas, Rng& rng);
void drawBomb(Canvas& canvas, Rng& rng);

// treasure.cpp
void drawGem(Canvas& canvas, Rng& rng);
void drawCoin(Canvas& canvas, Rng& rng);
void drawRing(Canvas& canvas, Rng& rng);
void drawCrown(Canvas& canvas, Rng& rng);
void drawChest(Canvas& canvas, Rng& rng);
void drawStar(Canvas& canvas, Rng& rng);
void drawHeart(Canvas& canvas, Rng& rng);
void drawOrb(Canvas& canvas, Rng& rng);

// provisions.cpp
void drawPotion(Canvas& canvas, Rng& rng);
void drawShield(Canvas& canvas, Rng& rng);
void drawScroll(Canvas& canvas, Rng& rng);
void drawApple(Canvas& canvas, Rng& rng);

}  // namespace demo
