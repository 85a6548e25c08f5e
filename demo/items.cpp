/*
 * Routes a request for an item picture to the painter for that kind. The canvas and the generator
 * go through by reference, so how far the generator advances depends on the painter chosen.
 */
#include "demo/items.h"

#include "demo/item_parts.h"

namespace demo {

// There is no default case, so a value outside the enumerators draws nothing, and compilers that
// check switches can point out a new kind that lacks a painter.
void drawItem(Canvas& canvas, ItemKind kind, Rng& rng) {
    switch (kind) {
    case ItemKind::Potion: drawPotion(canvas, rng); break;
    case ItemKind::Sword: drawSword(canvas, rng); break;
    case ItemKind::Key: drawKey(canvas, rng); break;
    case ItemKind::Gem: drawGem(canvas, rng); break;
    case ItemKind::Shield: drawShield(canvas, rng); break;
    case ItemKind::Coin: drawCoin(canvas, rng); break;
    case ItemKind::Heart: drawHeart(canvas, rng); break;
    case ItemKind::Ring: drawRing(canvas, rng); break;
    case ItemKind::Chest: drawChest(canvas, rng); break;
    case ItemKind::Crown: drawCrown(canvas, rng); break;
    case ItemKind::Axe: drawAxe(canvas, rng); break;
    case ItemKind::Staff: drawStaff(canvas, rng); break;
    case ItemKind::Star: drawStar(canvas, rng); break;
    case ItemKind::Bomb: drawBomb(canvas, rng); break;
    case ItemKind::Scroll: drawScroll(canvas, rng); break;
    case ItemKind::Apple: drawApple(canvas, rng); break;
    case ItemKind::Torch: drawTorch(canvas, rng); break;
    case ItemKind::Orb: drawOrb(canvas, rng); break;
    }
}

}  // namespace demo
