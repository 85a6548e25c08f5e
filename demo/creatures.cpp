/*
 * Hands the canvas and the random stream to the one drawer for the requested kind. The switch has
 * no default, so a value outside the listed kinds draws nothing and takes no random number from
 * the stream.
 */
#include "demo/creatures.h"

#include "demo/creature_parts.h"

namespace demo {

void drawCreature(Canvas& canvas, CreatureKind kind, Rng& rng) {
    switch (kind) {
    case CreatureKind::Biped: drawBiped(canvas, rng); break;
    case CreatureKind::Bug: drawBug(canvas, rng); break;
    case CreatureKind::Blob: drawBlob(canvas, rng); break;
    case CreatureKind::Ghost: drawGhost(canvas, rng); break;
    case CreatureKind::Bat: drawBat(canvas, rng); break;
    case CreatureKind::Crab: drawCrab(canvas, rng); break;
    case CreatureKind::Spider: drawSpider(canvas, rng); break;
    case CreatureKind::Golem: drawGolem(canvas, rng); break;
    case CreatureKind::FloatingEye: drawFloatingEye(canvas, rng); break;
    case CreatureKind::Skull: drawSkull(canvas, rng); break;
    }
}

}  // namespace demo
