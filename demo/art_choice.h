#pragma once
// What a sprite shows, chosen from the shape of its canvas.

#include "demo/rng.h"

namespace demo {

enum class Art {
    Biped,
    Bug,
    Blob,
    Ghost,
    Bat,
    Crab,
    Spider,
    Golem,
    FloatingEye,
    Skull,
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
    Orb,
    Bricks,
    Grass,
    Water,
    Stone,
    Planks,
    Lava,
    Roof,
    Hedge,
    Tree,
    Pine,
    Mushroom,
    House,
    Tower,
    Cloud,
    Gauge,
    Chain,
    Rope,
    Arrow,
    Spikes,
    Fence,
    Ledge,
    LyingSword,
    LyingKey,
    LyingStaff,
    Glyph,
    Banner,
};

// Cells the size of a font's character: 16 x 11 or 12, and the narrow 8-wide ones.
bool isGlyphCell(int width, int height);
// A picture that suits a canvas of this size, picked by the generator.
Art chooseArt(int width, int height, Rng& rng);

}  // namespace demo
