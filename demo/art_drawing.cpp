/*
 * Draws a chosen picture onto a canvas of any shape without stretching it too far. drawArt looks
 * up the ratios that suit the picture and, when the canvas falls outside them, draws into a
 * smaller box and copies that into place. The drawing itself goes through drawArtFilling, which
 * hands each kind to the creature, item, tile, scenery, strip or banner code. Lying items take a
 * detour over an upright canvas that is turned a quarter. The generator is passed all the way
 * down, so the order of the calls affects the result.
 */
#include "demo/art_drawing.h"

#include <algorithm>
#include <array>

#include "demo/creatures.h"
#include "demo/items.h"
#include "demo/letters.h"
#include "demo/scenery.h"
#include "demo/strips.h"
#include "demo/tiles.h"

namespace demo {

namespace {

// Lying things are drawn standing on a turned canvas, then turned back.
Canvas turnedQuarter(const Canvas& upright) {
    // Width and height change places, so a 10 x 32 upright canvas becomes 32 x 10.
    Canvas turned = makeCanvas(upright.height, upright.width);
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            // An anticlockwise turn: the upright picture's top row becomes the left column, and
            // its right column the top row. On a canvas 10 wide, pixel (0, 0) lands at (0, 9), the
            // bottom left corner.
            plot(turned, y, upright.width - 1 - x, pixelAt(upright, x, y));
        }
    }
    return turned;
}

// Makes the upright canvas with the sides swapped, so that the turn brings it back to the caller's
// size. The canvas is replaced as a whole, and anything drawn on it before is lost.
void drawLying(Canvas& canvas, ItemKind kind, Rng& rng) {
    Canvas upright = makeCanvas(canvas.height, canvas.width);
    drawItem(upright, kind, rng);
    canvas = turnedQuarter(upright);
}

// Draws the picture across the whole canvas it is given, whatever its shape; keeping to a fitting
// ratio is left to drawArt. A new Art value needs a case here, since there is no default and it
// would otherwise leave the canvas as it was.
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
    case Art::Roof: drawTile(canvas, TileKind::Roof, rng); break;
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
    // The word is picked to suit the canvas size, and its pick from the generator comes before any
    // drawing of the banner.
    case Art::Banner: drawBanner(canvas, bannerWord(rng, canvas.width, canvas.height), rng); break;
    case Art::Glyph: break;  // needs its place in the run; drawn by the caller
    }
}

// The range of width-to-height ratios in which each picture looks right; on
// a canvas outside it, the picture is drawn in a box of the nearest ratio.
struct ArtShape {
    Art art;
    // Both limits are width divided by height, and a canvas exactly on a limit still counts as
    // fitting.
    double narrowest;
    double widest;
    // Decides where spare height goes: all above the picture when true, split between above and
    // below when false.
    bool standsOnGround;
};

// Kinds missing here, such as the tiles, strips, lying items, Sword and Coin, fill any canvas as
// it is. An entry's place in the list does not matter, as it is found by its kind.
constexpr std::array artShapes{
    ArtShape{Art::Biped, 0.55, 1.1, true},       ArtShape{Art::Bug, 0.7, 1.4, false},
    ArtShape{Art::Blob, 1.0, 2.2, true},         ArtShape{Art::Ghost, 0.6, 1.2, false},
    ArtShape{Art::Bat, 1.4, 3.0, false},         ArtShape{Art::Crab, 1.3, 2.5, true},
    ArtShape{Art::Spider, 0.9, 1.8, false},      ArtShape{Art::Golem, 0.6, 1.2, true},
    ArtShape{Art::FloatingEye, 0.6, 1.2, false}, ArtShape{Art::Skull, 0.75, 1.15, false},
    ArtShape{Art::Potion, 0.4, 1.0, true},       ArtShape{Art::Gem, 0.8, 1.25, false},
    ArtShape{Art::Shield, 0.65, 1.1, false},     ArtShape{Art::Heart, 0.9, 1.3, false},
    ArtShape{Art::Ring, 0.7, 1.2, false},        ArtShape{Art::Chest, 1.2, 2.0, true},
    ArtShape{Art::Crown, 1.3, 2.5, false},       ArtShape{Art::Star, 0.9, 1.1, false},
    ArtShape{Art::Bomb, 0.7, 1.1, true},         ArtShape{Art::Scroll, 1.3, 4.0, false},
    ArtShape{Art::Apple, 0.8, 1.2, true},        ArtShape{Art::Tree, 0.5, 1.3, true},
    ArtShape{Art::Pine, 0.4, 0.9, true},         ArtShape{Art::Mushroom, 0.8, 1.5, true},
    ArtShape{Art::House, 0.8, 1.6, true},        ArtShape{Art::Tower, 0.3, 0.8, true},
    ArtShape{Art::Cloud, 1.5, 4.0, false},
};

}  // namespace

// At most one side of the box is made smaller than the canvas: the width when the canvas is too
// wide for the picture, the height when it is too narrow.
void drawArt(Canvas& canvas, Art art, Rng& rng) {
    const auto shape =
        std::find_if(artShapes.begin(), artShapes.end(), [art](const ArtShape& s) { return s.art == art; });
    if (shape == artShapes.end()) {
        drawArtFilling(canvas, art, rng);
        return;
    }
    // One side is made a double first, as whole-number division would turn a ratio of 1.5 into 1.
    const double ratio = double(canvas.width) / canvas.height;
    int boxWidth = canvas.width;
    int boxHeight = canvas.height;
    if (ratio > shape->widest) {
        // A Biped on 31 x 20 has ratio 1.55, over its 1.1, so the width becomes 22. The next line
        // adds the odd pixel left over, making 23 with 4 free on each side. The sum cannot pass
        // the canvas width.
        boxWidth = static_cast<int>(canvas.height * shape->widest);
        boxWidth += (canvas.width - boxWidth) % 2;  // same parity keeps it centred
    } else if (ratio < shape->narrowest) {
        // A Biped on 16 x 40 has ratio 0.4, under its 0.55, so the height becomes 16 / 0.55, cut
        // down to 29.
        boxHeight = static_cast<int>(canvas.width / shape->narrowest);
    }
    // The parity step can bring the box back to full size: a Chest on 41 x 20 gets 40, then 41.
    // Drawing directly then saves the copy.
    if (boxWidth == canvas.width && boxHeight == canvas.height) {
        drawArtFilling(canvas, art, rng);
        return;
    }
    // The box is a canvas of its own, so the drawing code takes its measurements from the box and
    // not from the larger canvas.
    Canvas box = makeCanvas(boxWidth, boxHeight);
    drawArtFilling(box, art, rng);
    const int left = (canvas.width - boxWidth) / 2;
    // With a box 29 high on a canvas of 40, a standing picture starts at row 11 and touches the
    // bottom edge; any other starts at row 5, with the odd spare row below it.
    const int top = shape->standsOnGround ? canvas.height - boxHeight : (canvas.height - boxHeight) / 2;
    for (int y = 0; y < boxHeight; ++y) {
        for (int x = 0; x < boxWidth; ++x) {
            // Every pixel of the box is plotted, including those the picture left untouched. The
            // offsets keep the box inside the canvas, since neither of its sides is longer.
            plot(canvas, left + x, top + y, pixelAt(box, x, y));
        }
    }
}

}  // namespace demo
