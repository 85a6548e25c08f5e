#pragma once
// Materials as four colour indices, and the shading that turns a mask into
// outlined, lit pixel art. The ramps pair each dark colour of the 16 with its
// bright partner, so a shape keeps its light-to-dark order in any palette
// whose colours follow the classic ones in brightness.

#include "demo/canvas.h"
#include "demo/rng.h"

namespace demo {

enum class Material { Red, Green, Blue, Cyan, Magenta, Gold, Steel, Skin, Wood, Violet, Bone, Teal, Ember, Dusk };
inline constexpr int materialCount = 14;

struct Ramp {
    int outline = 8;
    int shadow = 8;  // when equal to outline, the shadow is a dither of outline and base
    int base = 7;
    int light = 15;
};

Ramp rampOf(Material material);
// A material for a creature's body or an item's main part.
Material randomBodyMaterial(Rng& rng);
// Any material but `avoid`, for a second part that should stand apart.
Material randomOtherMaterial(Rng& rng, Material avoid);

// Paints the pixels of `mask` onto `target`: an outline on the mask's rim, a
// highlight along its top-left inner edge, a shadow band along its bottom-right.
void paintShaded(Canvas& target, const Canvas& mask, const Ramp& ramp);
// Shades a mask without its outline (for parts drawn on top of a body).
void paintShadedNoOutline(Canvas& target, const Canvas& mask, const Ramp& ramp);
void paintFlat(Canvas& target, const Canvas& mask, int colour);

}  // namespace demo
