/*
 * Chooses a picture for a canvas from its width and height, with the generator deciding between
 * the candidates. chooseArt runs through a chain of size tests in which the first match wins, so
 * each test relies on what the earlier ones have taken out. Most branches end in pickWeighted,
 * which makes one roll over that branch's table. Reordering the tests, or the entries and weights
 * of a table, changes which picture the same roll gives.
 */
#include "demo/art_choice.h"

#include <array>
#include <span>

namespace demo {

namespace {

// One candidate and its share of the rolls. A weight counts only against the others in its own
// table: those of tinyArt add up to 10, so its Gem comes up 3 times in 10.
struct Weighted {
    Art art;
    int weight;
};

// What each shape of sprite may become, and how often.
constexpr std::array tinyArt{Weighted{Art::Gem, 3}, Weighted{Art::Orb, 2}, Weighted{Art::Coin, 2},
                             Weighted{Art::Heart, 2}, Weighted{Art::Star, 1}};
constexpr std::array stripArt{Weighted{Art::Gauge, 3}, Weighted{Art::Chain, 2},  Weighted{Art::Rope, 2},
                              Weighted{Art::Arrow, 2}, Weighted{Art::Spikes, 2}, Weighted{Art::Fence, 1},
                              Weighted{Art::Ledge, 2}};
// For canvases at least 2.4 times as wide as high. The lying items belong here because they are
// drawn upright and turned, which needs a long, low canvas.
constexpr std::array flatArt{Weighted{Art::Banner, 4},     Weighted{Art::LyingSword, 2}, Weighted{Art::LyingKey, 1},
                             Weighted{Art::LyingStaff, 1}, Weighted{Art::Scroll, 2},     Weighted{Art::Bricks, 1},
                             Weighted{Art::Grass, 2},      Weighted{Art::Water, 1},      Weighted{Art::Ledge, 1},
                             Weighted{Art::Planks, 1},     Weighted{Art::Roof, 1},       Weighted{Art::Cloud, 1}};
constexpr std::array smallArt{Weighted{Art::Gem, 3},    Weighted{Art::Coin, 2},   Weighted{Art::Heart, 2},
                              Weighted{Art::Ring, 2},   Weighted{Art::Star, 2},   Weighted{Art::Orb, 2},
                              Weighted{Art::Apple, 2},  Weighted{Art::Bomb, 2},   Weighted{Art::Key, 1},
                              Weighted{Art::Potion, 1}, Weighted{Art::Shield, 1}, Weighted{Art::Blob, 1}};
constexpr std::array wideArt{Weighted{Art::Crab, 3},   Weighted{Art::Bat, 3},    Weighted{Art::Chest, 3},
                             Weighted{Art::Crown, 1},  Weighted{Art::House, 2},  Weighted{Art::Cloud, 1},
                             Weighted{Art::Scroll, 1}, Weighted{Art::Spider, 1}, Weighted{Art::Bricks, 1},
                             Weighted{Art::Stone, 1},  Weighted{Art::Water, 1},  Weighted{Art::Grass, 1},
                             Weighted{Art::Lava, 1},   Weighted{Art::Hedge, 1}};
constexpr std::array broadArt{Weighted{Art::Crab, 2},   Weighted{Art::Bat, 2},        Weighted{Art::Chest, 2},
                              Weighted{Art::Crown, 2},  Weighted{Art::Cloud, 2},      Weighted{Art::Scroll, 2},
                              Weighted{Art::Banner, 2}, Weighted{Art::LyingSword, 1}, Weighted{Art::Bricks, 1},
                              Weighted{Art::Stone, 1},  Weighted{Art::Water, 1},      Weighted{Art::Grass, 1},
                              Weighted{Art::Roof, 1},   Weighted{Art::Planks, 1}};
constexpr std::array slimArt{Weighted{Art::Sword, 4}, Weighted{Art::Potion, 3}, Weighted{Art::Staff, 2},
                             Weighted{Art::Torch, 2}, Weighted{Art::Key, 2},    Weighted{Art::Axe, 1}};
constexpr std::array needleArt{Weighted{Art::Sword, 3}, Weighted{Art::Staff, 2}, Weighted{Art::Torch, 1},
                               Weighted{Art::Key, 1}};
constexpr std::array tallArt{Weighted{Art::Biped, 5}, Weighted{Art::Tree, 2},  Weighted{Art::Pine, 2},
                             Weighted{Art::Tower, 1}, Weighted{Art::Ghost, 1}, Weighted{Art::Potion, 1},
                             Weighted{Art::Sword, 1}, Weighted{Art::Golem, 1}};
constexpr std::array squareItemArt{
    Weighted{Art::Shield, 3}, Weighted{Art::Potion, 2}, Weighted{Art::Gem, 2},         Weighted{Art::Heart, 1},
    Weighted{Art::Bomb, 1},   Weighted{Art::Apple, 1},  Weighted{Art::Mushroom, 2},    Weighted{Art::Skull, 2},
    Weighted{Art::Blob, 3},   Weighted{Art::Bug, 2},    Weighted{Art::FloatingEye, 2}, Weighted{Art::Chest, 1},
    Weighted{Art::Crown, 1},  Weighted{Art::Ring, 1},   Weighted{Art::Stone, 1},       Weighted{Art::Bricks, 1}};
constexpr std::array creatureArt{Weighted{Art::Biped, 7},       Weighted{Art::Bug, 3},    Weighted{Art::Blob, 3},
                                 Weighted{Art::Ghost, 2},       Weighted{Art::Spider, 1}, Weighted{Art::Golem, 2},
                                 Weighted{Art::FloatingEye, 2}, Weighted{Art::Skull, 1},  Weighted{Art::Crab, 1},
                                 Weighted{Art::Mushroom, 1},    Weighted{Art::Tree, 1},   Weighted{Art::Shield, 1}};
constexpr std::array largeArt{Weighted{Art::House, 3},  Weighted{Art::Tower, 1}, Weighted{Art::Tree, 2},
                              Weighted{Art::Crab, 2},   Weighted{Art::Bat, 2},   Weighted{Art::Golem, 2},
                              Weighted{Art::Biped, 2},  Weighted{Art::Ghost, 1}, Weighted{Art::Spider, 1},
                              Weighted{Art::Bricks, 1}, Weighted{Art::Stone, 1}, Weighted{Art::Water, 1},
                              Weighted{Art::Hedge, 1},  Weighted{Art::Banner, 1}};

// Rolls a number below the sum of the weights, then walks the table taking each weight off until
// the roll falls inside one. With tinyArt a roll of 4 passes Gem (4 - 3 = 1) and stops at Orb, as
// 1 is below 2. The table must have at least one entry.
Art pickWeighted(std::span<const Weighted> table, Rng& rng) {
    int total = 0;
    for (const Weighted& each : table) {
        total += each.weight;
    }
    int roll = randomBetween(rng, 0, total - 1);
    for (const Weighted& each : table) {
        if (roll < each.weight) {
            return each.art;
        }
        roll -= each.weight;
    }
    // A roll from 0 to total - 1 always ends inside the loop; this gives the function a result on
    // every path.
    return table.front().art;
}

}  // namespace

// The two widths take different heights: 8 x 10 is a glyph cell, but 16 x 10 is not and gets an
// ordinary picture.
bool isGlyphCell(int width, int height) {
    return (width == 16 && (height == 11 || height == 12)) || (width == 8 && height >= 10 && height <= 12);
}

Art chooseArt(int width, int height, Rng& rng) {
    const int area = width * height;
    // Has to come first: an 8 x 12 cell would also pass the needle test below. It takes no number
    // from the generator.
    if (isGlyphCell(width, height)) {
        return Art::Glyph;
    }
    if (width <= 8 && height <= 9) {
        return pickWeighted(tinyArt, rng);
    }
    // The bound is a whole number, so width 7 needs height 10 (21 / 2). Together with the two
    // tests above this takes every canvas up to 8 wide, and those that go on are at least 9 wide.
    if (width <= 8 && height >= 3 * width / 2) {
        return pickWeighted(needleArt, rng);
    }
    if (height <= 4) {
        // Too thin for an outline round a body: only patterned strips read.
        return randomChance(rng, 50) ? Art::Rope : Art::Arrow;
    }
    if (height <= 8) {
        return pickWeighted(stripArt, rng);
    }
    // Ratios are compared by cross-multiplying, which keeps them in whole numbers: 24 x 10 gives
    // 240 >= 240 and just counts as flat.
    if (width * 10 >= height * 24) {
        return pickWeighted(flatArt, rng);
    }
    // Area is tested before the remaining ratios, so a 10 x 20 canvas gets a small item although
    // it is tall enough for slimArt.
    if (area <= 200) {
        return pickWeighted(smallArt, rng);
    }
    if (area >= 1800) {
        return pickWeighted(largeArt, rng);
    }
    // Ratio 1.9 or more. This must stay ahead of the 1.45 test below, which would take these
    // canvases too.
    if (width * 10 >= height * 19) {
        return pickWeighted(broadArt, rng);
    }
    if (width * 100 >= height * 145) {
        return pickWeighted(wideArt, rng);
    }
    // 16 x 24 goes to slimArt, while 17 x 25 goes to tallArt: 17 * 3 / 2 is cut down to 25, and
    // the width is over 16.
    if (height >= width * 3 / 2) {
        return width <= 16 ? pickWeighted(slimArt, rng) : pickWeighted(tallArt, rng);
    }
    // What is left is roughly square, with an area from 201 to 1799: 22 x 22 (484) gets an item or
    // small creature, 24 x 24 (576) one from creatureArt.
    return area < 500 ? pickWeighted(squareItemArt, rng) : pickWeighted(creatureArt, rng);
}

}  // namespace demo
