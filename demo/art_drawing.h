#pragma once
// Drawing a chosen picture, kept to the proportions it looks right in.

#include "demo/art_choice.h"
#include "demo/canvas.h"
#include "demo/rng.h"

namespace demo {

// Every picture but a letter cell, which needs its place in a run of letters.
void drawArt(Canvas& canvas, Art art, Rng& rng);

}  // namespace demo
