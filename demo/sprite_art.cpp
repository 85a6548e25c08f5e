#include "demo/sprite_art.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "demo/creatures.h"
#include "demo/items.h"
#include "demo/letters.h"
#include "demo/planes.h"
#include "demo/scenery.h"
#include "demo/strips.h"
#include "demo/tiles.h"

namespace {

enum class Art {
    Biped, Bug, Blob, Ghost, Bat, Crab, Spider, Golem, FloatingEye, Skull,
    Potion, Sword, Key, Gem, Shield, Coin, Heart, Ring, Chest, Crown, Axe, Staff, Star, Bomb, Scroll, Apple, Torch, Orb,
    Bricks, Grass, Water, Stone, Planks, Lava, Sand, Roof, Ice, Metal, Checker, Hedge,
    Tree, Pine, Mushroom, House, Tower, Cloud,
    Gauge, Chain, Rope, Arrow, Spikes, Fence, Ledge,
    LyingSword, LyingKey, LyingStaff,
    Glyph, Banner,
};

struct Weighted {
    Art art;
    int weight;
};

// What each shape of sprite may become, and how often.
constexpr std::array tinyArt{Weighted{Art::Gem, 3}, Weighted{Art::Orb, 2}, Weighted{Art::Coin, 2},
                             Weighted{Art::Heart, 2}, Weighted{Art::Star, 1}};
constexpr std::array stripArt{Weighted{Art::Gauge, 3}, Weighted{Art::Chain, 2}, Weighted{Art::Rope, 2},
                              Weighted{Art::Arrow, 2}, Weighted{Art::Spikes, 2}, Weighted{Art::Fence, 1},
                              Weighted{Art::Ledge, 2}};
constexpr std::array flatArt{Weighted{Art::Banner, 4}, Weighted{Art::LyingSword, 2}, Weighted{Art::LyingKey, 1},
                             Weighted{Art::LyingStaff, 1}, Weighted{Art::Scroll, 2}, Weighted{Art::Bricks, 1},
                             Weighted{Art::Grass, 2}, Weighted{Art::Water, 1}, Weighted{Art::Ledge, 1},
                             Weighted{Art::Planks, 1}, Weighted{Art::Roof, 1}, Weighted{Art::Cloud, 1}};
constexpr std::array smallArt{Weighted{Art::Gem, 3}, Weighted{Art::Coin, 2}, Weighted{Art::Heart, 2},
                              Weighted{Art::Ring, 2}, Weighted{Art::Star, 2}, Weighted{Art::Orb, 2},
                              Weighted{Art::Apple, 2}, Weighted{Art::Bomb, 2}, Weighted{Art::Key, 1},
                              Weighted{Art::Potion, 1}, Weighted{Art::Shield, 1}, Weighted{Art::Blob, 1}};
constexpr std::array wideArt{Weighted{Art::Crab, 3}, Weighted{Art::Bat, 3}, Weighted{Art::Chest, 3},
                             Weighted{Art::Crown, 1}, Weighted{Art::House, 2}, Weighted{Art::Cloud, 1},
                             Weighted{Art::Scroll, 1}, Weighted{Art::Spider, 1}, Weighted{Art::Bricks, 1},
                             Weighted{Art::Stone, 1}, Weighted{Art::Water, 1}, Weighted{Art::Grass, 1},
                             Weighted{Art::Lava, 1}, Weighted{Art::Hedge, 1}};
constexpr std::array broadArt{Weighted{Art::Crab, 2}, Weighted{Art::Bat, 2}, Weighted{Art::Chest, 2},
                              Weighted{Art::Crown, 2}, Weighted{Art::Cloud, 2}, Weighted{Art::Scroll, 2},
                              Weighted{Art::Banner, 2}, Weighted{Art::LyingSword, 1}, Weighted{Art::Bricks, 1},
                              Weighted{Art::Stone, 1}, Weighted{Art::Water, 1}, Weighted{Art::Grass, 1},
                              Weighted{Art::Roof, 1}, Weighted{Art::Planks, 1}};
constexpr std::array slimArt{Weighted{Art::Sword, 4}, Weighted{Art::Potion, 3}, Weighted{Art::Staff, 2},
                             Weighted{Art::Torch, 2}, Weighted{Art::Key, 2}, Weighted{Art::Axe, 1}};
constexpr std::array needleArt{Weighted{Art::Sword, 3}, Weighted{Art::Staff, 2}, Weighted{Art::Torch, 1},
                               Weighted{Art::Key, 1}};
constexpr std::array tallArt{Weighted{Art::Biped, 5}, Weighted{Art::Tree, 2}, Weighted{Art::Pine, 2},
                             Weighted{Art::Tower, 1}, Weighted{Art::Ghost, 1}, Weighted{Art::Potion, 1},
                             Weighted{Art::Sword, 1}, Weighted{Art::Golem, 1}};
constexpr std::array squareItemArt{Weighted{Art::Shield, 3}, Weighted{Art::Potion, 2}, Weighted{Art::Gem, 2},
                                   Weighted{Art::Heart, 1}, Weighted{Art::Bomb, 1}, Weighted{Art::Apple, 1},
                                   Weighted{Art::Mushroom, 2}, Weighted{Art::Skull, 2}, Weighted{Art::Blob, 3},
                                   Weighted{Art::Bug, 2}, Weighted{Art::FloatingEye, 2}, Weighted{Art::Chest, 1},
                                   Weighted{Art::Crown, 1}, Weighted{Art::Ring, 1}, Weighted{Art::Stone, 1},
                                   Weighted{Art::Bricks, 1}};
constexpr std::array creatureArt{Weighted{Art::Biped, 7}, Weighted{Art::Bug, 3}, Weighted{Art::Blob, 3},
                                 Weighted{Art::Ghost, 2}, Weighted{Art::Spider, 1}, Weighted{Art::Golem, 2},
                                 Weighted{Art::FloatingEye, 2}, Weighted{Art::Skull, 1}, Weighted{Art::Crab, 1},
                                 Weighted{Art::Mushroom, 1}, Weighted{Art::Tree, 1}, Weighted{Art::Shield, 1}};
constexpr std::array largeArt{Weighted{Art::House, 3}, Weighted{Art::Tower, 1}, Weighted{Art::Tree, 2},
                              Weighted{Art::Crab, 2}, Weighted{Art::Bat, 2}, Weighted{Art::Golem, 2},
                              Weighted{Art::Biped, 2}, Weighted{Art::Ghost, 1}, Weighted{Art::Spider, 1},
                              Weighted{Art::Bricks, 1}, Weighted{Art::Stone, 1}, Weighted{Art::Water, 1},
                              Weighted{Art::Hedge, 1}, Weighted{Art::Banner, 1}};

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
    return table.front().art;
}

// Cells the size of a font's character: 16 x 11 or 12, and the narrow 8-wide ones.
bool isGlyphCell(int width, int height) {
    return (width == 16 && (height == 11 || height == 12)) || (width == 8 && height >= 10 && height <= 12);
}

Art chooseArt(int width, int height, Rng& rng) {
    const int area = width * height;
    if (isGlyphCell(width, height)) {
        return Art::Glyph;
    }
    if (width <= 8 && height <= 9) {
        return pickWeighted(tinyArt, rng);
    }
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
    if (width * 10 >= height * 24) {
        return pickWeighted(flatArt, rng);
    }
    if (area <= 200) {
        return pickWeighted(smallArt, rng);
    }
    if (area >= 1800) {
        return pickWeighted(largeArt, rng);
    }
    if (width * 10 >= height * 19) {
        return pickWeighted(broadArt, rng);
    }
    if (width * 100 >= height * 145) {
        return pickWeighted(wideArt, rng);
    }
    if (height >= width * 3 / 2) {
        return width <= 16 ? pickWeighted(slimArt, rng) : pickWeighted(tallArt, rng);
    }
    return area < 500 ? pickWeighted(squareItemArt, rng) : pickWeighted(creatureArt, rng);
}

bool isGlyphEntry(const SpriteCatalogue& catalogue, int index) {
    return index >= 0 && isGlyphCell(catalogue[index].width, catalogue[index].height);
}

// Where a letter cell stands in its run of letters; a run goes on across one
// odd entry between letters, as a font sheet with a stray picture would.
struct GlyphRun {
    int start = 0;
    int position = 0;
};

GlyphRun glyphRunOf(const SpriteCatalogue& catalogue, int index) {
    GlyphRun run{index, 0};
    int at = index - 1;
    while (isGlyphEntry(catalogue, at) || (isGlyphEntry(catalogue, at - 1) && at - 1 >= 0)) {
        if (isGlyphEntry(catalogue, at)) {
            ++run.position;
            run.start = at;
        }
        --at;
    }
    return run;
}

// Lying things are drawn standing on a turned canvas, then turned back.
Canvas turnedQuarter(const Canvas& upright) {
    Canvas turned = makeCanvas(upright.height, upright.width);
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            plot(turned, y, upright.width - 1 - x, pixelAt(upright, x, y));
        }
    }
    return turned;
}

void drawLying(Canvas& canvas, ItemKind kind, Rng& rng) {
    Canvas upright = makeCanvas(canvas.height, canvas.width);
    drawItem(upright, kind, rng);
    canvas = turnedQuarter(upright);
}

void drawArtFilling(Canvas& canvas, Art art, Rng& rng) {
    switch (art) {
        case Art::Biped: drawCreature(canvas, CreatureKind::Biped, rng); break;
        case Art::Bug: drawCreature(canvas, CreatureKind::Bug, rng); break;
        case Art::Blob: drawCreature(canvas, CreatureKind::Blob, rng); break;
        case Art::Ghost: drawCreature(canvas, CreatureKind::Ghost, rng); break;
        case Art::Bat: drawCreature(canvas, CreatureKind::Bat, rng); break;
        case Art::Crab: drawCreature(canvas, CreatureKind::Crab, rng); break;
        case Art::Spider: drawCreature(canvas, CreatureKind::Spider, rng); break;
        case Art::Golem: drawCreature(canvas, CreatureKind::Golem, rng); break;
        case Art::FloatingEye: drawCreature(canvas, CreatureKind::FloatingEye, rng); break;
        case Art::Skull: drawCreature(canvas, CreatureKind::Skull, rng); break;
        case Art::Potion: drawItem(canvas, ItemKind::Potion, rng); break;
        case Art::Sword: drawItem(canvas, ItemKind::Sword, rng); break;
        case Art::Key: drawItem(canvas, ItemKind::Key, rng); break;
        case Art::Gem: drawItem(canvas, ItemKind::Gem, rng); break;
        case Art::Shield: drawItem(canvas, ItemKind::Shield, rng); break;
        case Art::Coin: drawItem(canvas, ItemKind::Coin, rng); break;
        case Art::Heart: drawItem(canvas, ItemKind::Heart, rng); break;
        case Art::Ring: drawItem(canvas, ItemKind::Ring, rng); break;
        case Art::Chest: drawItem(canvas, ItemKind::Chest, rng); break;
        case Art::Crown: drawItem(canvas, ItemKind::Crown, rng); break;
        case Art::Axe: drawItem(canvas, ItemKind::Axe, rng); break;
        case Art::Staff: drawItem(canvas, ItemKind::Staff, rng); break;
        case Art::Star: drawItem(canvas, ItemKind::Star, rng); break;
        case Art::Bomb: drawItem(canvas, ItemKind::Bomb, rng); break;
        case Art::Scroll: drawItem(canvas, ItemKind::Scroll, rng); break;
        case Art::Apple: drawItem(canvas, ItemKind::Apple, rng); break;
        case Art::Torch: drawItem(canvas, ItemKind::Torch, rng); break;
        case Art::Orb: drawItem(canvas, ItemKind::Orb, rng); break;
        case Art::Bricks: drawTile(canvas, TileKind::Bricks, rng); break;
        case Art::Grass: drawTile(canvas, TileKind::Grass, rng); break;
        case Art::Water: drawTile(canvas, TileKind::Water, rng); break;
        case Art::Stone: drawTile(canvas, TileKind::Stone, rng); break;
        case Art::Planks: drawTile(canvas, TileKind::Planks, rng); break;
        case Art::Lava: drawTile(canvas, TileKind::Lava, rng); break;
        case Art::Sand: drawTile(canvas, TileKind::Sand, rng); break;
        case Art::Roof: drawTile(canvas, TileKind::Roof, rng); break;
        case Art::Ice: drawTile(canvas, TileKind::Ice, rng); break;
        case Art::Metal: drawTile(canvas, TileKind::Metal, rng); break;
        case Art::Checker: drawTile(canvas, TileKind::Checker, rng); break;
        case Art::Hedge: drawTile(canvas, TileKind::Hedge, rng); break;
        case Art::Tree: drawScenery(canvas, SceneryKind::Tree, rng); break;
        case Art::Pine: drawScenery(canvas, SceneryKind::Pine, rng); break;
        case Art::Mushroom: drawScenery(canvas, SceneryKind::Mushroom, rng); break;
        case Art::House: drawScenery(canvas, SceneryKind::House, rng); break;
        case Art::Tower: drawScenery(canvas, SceneryKind::Tower, rng); break;
        case Art::Cloud: drawScenery(canvas, SceneryKind::Cloud, rng); break;
        case Art::Gauge: drawStrip(canvas, StripKind::Gauge, rng); break;
        case Art::Chain: drawStrip(canvas, StripKind::Chain, rng); break;
        case Art::Rope: drawStrip(canvas, StripKind::Rope, rng); break;
        case Art::Arrow: drawStrip(canvas, StripKind::Arrow, rng); break;
        case Art::Spikes: drawStrip(canvas, StripKind::Spikes, rng); break;
        case Art::Fence: drawStrip(canvas, StripKind::Fence, rng); break;
        case Art::Ledge: drawStrip(canvas, StripKind::Ledge, rng); break;
        case Art::LyingSword: drawLying(canvas, ItemKind::Sword, rng); break;
        case Art::LyingKey: drawLying(canvas, ItemKind::Key, rng); break;
        case Art::LyingStaff: drawLying(canvas, ItemKind::Staff, rng); break;
        case Art::Banner: drawBanner(canvas, bannerWord(rng, canvas.width, canvas.height), rng); break;
        case Art::Glyph: break;  // needs its place in the run; drawn by the caller
    }
}

// The range of width-to-height ratios in which each picture looks right; on
// a canvas outside it, the picture is drawn in a box of the nearest ratio.
struct ArtShape {
    Art art;
    double narrowest;
    double widest;
    bool standsOnGround;
};

constexpr std::array artShapes{
    ArtShape{Art::Biped, 0.55, 1.1, true},     ArtShape{Art::Bug, 0.7, 1.4, false},
    ArtShape{Art::Blob, 1.0, 2.2, true},       ArtShape{Art::Ghost, 0.6, 1.2, false},
    ArtShape{Art::Bat, 1.4, 3.0, false},       ArtShape{Art::Crab, 1.3, 2.5, true},
    ArtShape{Art::Spider, 0.9, 1.8, false},    ArtShape{Art::Golem, 0.6, 1.2, true},
    ArtShape{Art::FloatingEye, 0.6, 1.2, false}, ArtShape{Art::Skull, 0.75, 1.15, false},
    ArtShape{Art::Potion, 0.4, 1.0, true},     ArtShape{Art::Gem, 0.8, 1.25, false},
    ArtShape{Art::Shield, 0.65, 1.1, false},   ArtShape{Art::Heart, 0.9, 1.3, false},
    ArtShape{Art::Ring, 0.7, 1.2, false},      ArtShape{Art::Chest, 1.2, 2.0, true},
    ArtShape{Art::Crown, 1.3, 2.5, false},     ArtShape{Art::Star, 0.9, 1.1, false},
    ArtShape{Art::Bomb, 0.7, 1.1, true},       ArtShape{Art::Scroll, 1.3, 4.0, false},
    ArtShape{Art::Apple, 0.8, 1.2, true},      ArtShape{Art::Tree, 0.5, 1.3, true},
    ArtShape{Art::Pine, 0.4, 0.9, true},       ArtShape{Art::Mushroom, 0.8, 1.5, true},
    ArtShape{Art::House, 0.8, 1.6, true},      ArtShape{Art::Tower, 0.3, 0.8, true},
    ArtShape{Art::Cloud, 1.5, 4.0, false},
};

void drawArt(Canvas& canvas, Art art, Rng& rng) {
    const auto shape = std::find_if(artShapes.begin(), artShapes.end(), [art](const ArtShape& s) { return s.art == art; });
    if (shape == artShapes.end()) {
        drawArtFilling(canvas, art, rng);
        return;
    }
    const double ratio = double(canvas.width) / canvas.height;
    int boxWidth = canvas.width;
    int boxHeight = canvas.height;
    if (ratio > shape->widest) {
        boxWidth = static_cast<int>(canvas.height * shape->widest);
        boxWidth += (canvas.width - boxWidth) % 2;  // same parity keeps it centred
    } else if (ratio < shape->narrowest) {
        boxHeight = static_cast<int>(canvas.width / shape->narrowest);
    }
    if (boxWidth == canvas.width && boxHeight == canvas.height) {
        drawArtFilling(canvas, art, rng);
        return;
    }
    Canvas box = makeCanvas(boxWidth, boxHeight);
    drawArtFilling(box, art, rng);
    const int left = (canvas.width - boxWidth) / 2;
    const int top = shape->standsOnGround ? canvas.height - boxHeight : (canvas.height - boxHeight) / 2;
    for (int y = 0; y < boxHeight; ++y) {
        for (int x = 0; x < boxWidth; ++x) {
            plot(canvas, left + x, top + y, pixelAt(box, x, y));
        }
    }
}

// The glyphs of one run share a bright material, as the letters of one font would.
Material glyphMaterial(int runStart, int variant) {
    constexpr std::array<Material, 6> bright{Material::Gold, Material::Cyan, Material::Red,
                                             Material::Green, Material::Magenta, Material::Bone};
    return bright[static_cast<std::size_t>(runStart / 3 + variant) % bright.size()];
}

}  // namespace

Canvas drawDemoSprite(const SpriteCatalogue& catalogue, int index, int variant) {
    const SpriteEntry& entry = catalogue[index];
    Canvas canvas = makeCanvas(entry.width, entry.height);
    Rng rng = seededRng(static_cast<std::uint64_t>(index) + static_cast<std::uint64_t>(variant) * 100003u);
    const Art art = chooseArt(entry.width, entry.height, rng);
    if (art == Art::Glyph) {
        const GlyphRun run = glyphRunOf(catalogue, index);
        drawGlyphCell(canvas, glyphForCell(run.position, entry.width, entry.height),
                      rampOf(glyphMaterial(run.start, variant)));
    } else {
        drawArt(canvas, art, rng);
    }
    return canvas;
}

bool looksAlike(const Canvas& first, const Canvas& second) {
    if (first.width != second.width || first.height != second.height) {
        return false;
    }
    std::size_t painted = 0;
    std::size_t same = 0;
    for (std::size_t k = 0; k < first.pixels.size(); ++k) {
        if (first.pixels[k] != 0 || second.pixels[k] != 0) {
            ++painted;
            same += first.pixels[k] == second.pixels[k] ? 1 : 0;
        }
    }
    return same * 100 >= painted * lookAlikePercent;
}

std::vector<Canvas> drawDemoSprites(const SpriteCatalogue& catalogue) {
    std::vector<Canvas> sprites;
    sprites.reserve(spriteCount);
    for (int index = 0; index < spriteCount; ++index) {
        // A sprite too like an earlier one of its size is drawn again from
        // another seed, so that no two are near copies.
        Canvas sprite = drawDemoSprite(catalogue, index, 0);
        for (int variant = 1; variant < 64; ++variant) {
            const bool repeated = std::any_of(sprites.begin(), sprites.end(),
                                              [&sprite](const Canvas& earlier) { return looksAlike(sprite, earlier); });
            if (!repeated) {
                break;
            }
            sprite = drawDemoSprite(catalogue, index, variant);
        }
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

std::vector<std::uint8_t> buildSpriteData(const SpriteCatalogue& catalogue) {
    std::vector<std::uint8_t> data;
    for (const Canvas& sprite : drawDemoSprites(catalogue)) {
        const std::vector<std::uint8_t> block = packPlanes(sprite);
        data.insert(data.end(), block.begin(), block.end());
    }
    return data;
}
