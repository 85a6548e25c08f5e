/*
 * Turns a mask into a shaded shape: paint colours each set pixel by how near the mask's edge lies
 * in each direction, as if lit from the upper left. rampOf gives the four colours of a material,
 * and the random pickers choose a material for a body. Target and mask share coordinates, and
 * pixels outside the mask keep what the target already held.
 */
#include "demo/shading.h"

#include <algorithm>
#include <array>

namespace demo {

namespace {

// outline, shadow, base, light; indexed by Material.
constexpr std::array<Ramp, materialCount> ramps{{
    {4, 4, 12, 14},  // Red
    {2, 2, 10, 14},  // Green
    {1, 1, 9, 11},   // Blue
    {1, 3, 11, 15},  // Cyan
    {5, 5, 13, 15},  // Magenta
    {6, 6, 14, 15},  // Gold
    {8, 8, 7, 15},   // Steel
    {4, 6, 12, 14},  // Skin
    {8, 8, 6, 14},   // Wood
    {1, 5, 13, 15},  // Violet
    {8, 7, 15, 15},  // Bone
    {2, 2, 3, 11},   // Teal
    {4, 4, 6, 12},   // Ember
    {1, 1, 8, 7},    // Dusk
}};

// Wood and Bone are left out, so the random pickers below cannot return them.
constexpr std::array<Material, 12> bodyMaterials{
    Material::Red,   Material::Green, Material::Blue,   Material::Cyan, Material::Magenta, Material::Gold,
    Material::Steel, Material::Skin,  Material::Violet, Material::Teal, Material::Ember,   Material::Dusk,
};

struct Extent {
    int width = 0;
    int height = 0;
};

// Size of the box around the set pixels. On an empty mask right stays -1, which yields 0 x 0.
Extent extentOf(const Canvas& mask) {
    int left = mask.width, right = -1, top = mask.height, bottom = -1;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (pixelAt(mask, x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? Extent{} : Extent{right - left + 1, bottom - top + 1};
}

bool outsideWithin(const Canvas& mask, int x, int y, int dx, int dy, int distance) {
    for (int k = 1; k <= distance; ++k) {
        if (pixelAt(mask, x + k * dx, y + k * dy) == 0) {
            return true;
        }
    }
    return false;
}

void paint(Canvas& target, const Canvas& mask, const Ramp& ramp, bool withOutline) {
    const Extent extent = extentOf(mask);
    // Larger shapes get a wider shadow band, so they still read as round.
    const int shadowDepth = 1 + std::max(1, std::min(extent.width, extent.height) / 9);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (pixelAt(mask, x, y) == 0) {
                continue;
            }
            const bool rim = !pixelAt(mask, x - 1, y) || !pixelAt(mask, x + 1, y) || !pixelAt(mask, x, y - 1) ||
                             !pixelAt(mask, x, y + 1);
            if (rim && withOutline) {
                plot(target, x, y, ramp.outline);
                continue;
            }
            // With an outline the edge pixel is already taken, so the first pixel inside it finds
            // the empty area two steps away instead of one. That is why reach, and depth below,
            // are one larger in that case.
            const int reach = withOutline ? 2 : 1;
            const bool lit = outsideWithin(mask, x, y, -1, 0, reach) || outsideWithin(mask, x, y, 0, -1, reach) ||
                             outsideWithin(mask, x, y, -1, -1, reach);
            const int depth = withOutline ? shadowDepth : shadowDepth - 1;
            const bool shaded = outsideWithin(mask, x, y, 1, 0, depth) || outsideWithin(mask, x, y, 0, 1, depth) ||
                                outsideWithin(mask, x, y, 1, 1, depth);
            int colour = ramp.base;
            if (shaded && !lit) {
                // Where shadow and outline share a colour, every other shadow pixel takes the base
                // colour, or the band would merge with the outline. Pixels both lit and shaded, as
                // in thin parts, stay plain base.
                const bool dither = ramp.shadow == ramp.outline;
                colour = dither && ((x + y) & 1) == 0 ? ramp.base : ramp.shadow;
            } else if (lit && !shaded) {
                colour = ramp.light;
            }
            plot(target, x, y, colour);
        }
    }
}

}  // namespace

Ramp rampOf(Material material) { return ramps[static_cast<std::size_t>(material)]; }

Material randomBodyMaterial(Rng& rng) {
    return bodyMaterials[static_cast<std::size_t>(randomBetween(rng, 0, bodyMaterials.size() - 1))];
}

// Draws again until the pick differs, so the count of numbers taken from rng varies. The loop can
// end because bodyMaterials holds more than one material; when avoid is Wood or Bone, the first
// pick stands.
Material randomOtherMaterial(Rng& rng, Material avoid) {
    for (;;) {
        const Material choice = randomBodyMaterial(rng);
        if (choice != avoid) {
            return choice;
        }
    }
}

void paintShaded(Canvas& target, const Canvas& mask, const Ramp& ramp) { paint(target, mask, ramp, true); }

void paintShadedNoOutline(Canvas& target, const Canvas& mask, const Ramp& ramp) { paint(target, mask, ramp, false); }

void paintFlat(Canvas& target, const Canvas& mask, int colour) {
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (pixelAt(mask, x, y) != 0) {
                plot(target, x, y, colour);
            }
        }
    }
}

}  // namespace demo
