#pragma once
// Things to pick up: potions, weapons, keys, gems, shields and the like.

#include "demo/canvas.h"
#include "demo/rng.h"

namespace demo {

enum class ItemKind {
    Potion,
    Sword,
    Key,
    Gem,
    Shield,
    Coin,
    Heart,
    Ring,
    Chest,
    Crown,
    Axe,
    Staff,
    Star,
    Bomb,
    Scroll,
    Apple,
    Torch,
    Orb
};

void drawItem(Canvas& canvas, ItemKind kind, Rng& rng);

}  // namespace demo
