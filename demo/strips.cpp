/*
 * Paints wide, low sprites onto the caller's canvas, with one private painter per strip kind
 * behind a single switch. Apart from the rope, the painters fill a scratch mask with ones, have
 * paintShaded colour it from a ramp, and plot any details on top as plain colour indices. Later
 * calls paint over earlier ones, so their order is part of the picture. Random choices come from
 * the caller's generator in sequence, so adding, dropping or moving a draw changes what a given
 * seed produces.
 */
#include "demo/strips.h"

#include <algorithm>

#include "demo/art_helpers.h"

namespace demo {

namespace {

void drawGauge(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const Ramp frame = rampOf(randomChance(rng, 60) ? Material::Steel : Material::Gold);
    const Ramp fill = rampOf(
        randomMaterialOf(rng, {Material::Red, Material::Blue, Material::Green, Material::Gold, Material::Magenta}));
    Canvas outer = makeCanvas(width, height);
    // The two rectangles overlap into a full block that lacks just its four corner pixels, which
    // rounds the frame.
    fillRect(outer, 1, 0, width - 2, height, 1);
    fillRect(outer, 0, 1, width, height - 2, 1);
    paintShaded(canvas, outer, frame);
    const int inside = std::max(1, height - 2);
    // The fill covers columns 1 to level. At width 34, draws of 35 and 90 give levels 12 and 29,
    // so even the fullest gauge leaves part of its 32 inner columns empty.
    const int level = 1 + (width - 2) * randomBetween(rng, 35, 90) / 100;
    fillRect(canvas, 1, 1, width - 2, inside, 0);
    for (int y = 1; y <= inside; ++y) {
        const int colour = y == 1 ? fill.light : (y == inside && inside > 2 ? fill.outline : fill.base);
        fillRect(canvas, 1, y, level, 1, colour);
    }
    // Quarter marks, at columns 9, 17 and 25 for width 34; those the fill has reached are left
    // out.
    for (int x = 1 + (width - 2) / 4; x < width - 1; x += (width - 2) / 4) {
        if (x > level) plot(canvas, x, height - 2, frame.outline);
    }
}

void drawChain(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const Ramp metal = rampOf(randomChance(rng, 65) ? Material::Steel : Material::Gold);
    const int link = std::max(4, height + 1);
    for (int x = 0; x < width; x += link) {
        // A link seen from the side, then one seen edge-on.
        Canvas ring = makeCanvas(width, height);
        // A fresh mask per link gives each ring its own outline. For height 7 the link is 8 wide:
        // radii 3.5 by 3, with a hole of 1.8 by 0.8 cut out by drawing zeros.
        fillEllipse(ring, x + link / 2.0 - 0.5, (height - 1) / 2.0, link / 2.0 - 0.5, (height - 1) / 2.0, 1);
        fillEllipse(ring, x + link / 2.0 - 0.5, (height - 1) / 2.0, std::max(0.4, link / 2.0 - 2.2),
                    std::max(0.4, (height - 1) / 2.0 - 2.2), 0);
        paintShaded(canvas, ring, metal);
        // The joint straddles the last column of this link and the first of the next, whose ring
        // is shaded later and may cover that half.
        fillRect(canvas, x + link - 1, height / 2 - 1, 2, 2, metal.light);
    }
}

void drawRope(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const Ramp fibre = rampOf(randomChance(rng, 70) ? Material::Wood : Material::Gold);
    const int twist = std::max(3, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Equal sums of x and y lie on a diagonal, so each strand is a dark line with a lit
            // one just to its right.
            const int strand = (x + y) % twist;
            int colour = fibre.base;
            if (y == 0 || y == height - 1) {
                colour = fibre.outline;
            } else if (strand == 0) {
                colour = fibre.outline;
            } else if (strand == 1) {
                colour = fibre.light;
            }
            plot(canvas, x, y, colour);
        }
    }
}

void drawArrow(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const int middle = height / 2;
    // At 32 by 7 the head is 7 long, so the shaft ends at column 25, where the head's base covers
    // its end.
    const int headLength = std::min(width / 3, std::max(3, height));
    drawLine(canvas, 2, middle, width - headLength, middle, 6);
    if (height >= 5) drawLine(canvas, 2, middle - 1, width - headLength, middle - 1, 14);
    Canvas head = makeCanvas(width, height);
    fillTriangle(head, width - headLength, 0, width - headLength, height - 1, width - 1, middle, 1);
    paintShaded(canvas, head, rampOf(randomChance(rng, 70) ? Material::Steel : Material::Gold));
    const int feather = randomChance(rng, 50) ? 12 : 15;
    for (int i = 0; i < std::min(6, width / 4); ++i) {
        plot(canvas, 1 + i, middle - 1 - (i % 2), feather);
        plot(canvas, 1 + i, middle + 1 + (i % 2), feather);
        // The edge rows are set last and win: odd columns get the feather colour, even ones are
        // cleared to 0, which notches the fletching.
        plot(canvas, 1 + i, 0, i % 2 ? feather : 0);
        plot(canvas, 1 + i, height - 1, i % 2 ? feather : 0);
    }
}

void drawSpikes(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const Ramp metal = rampOf(randomChance(rng, 70) ? Material::Steel : Material::Red);
    Canvas spikes = makeCanvas(width, height);
    // Clearing the lowest bit keeps the spacing even, so the two triangles below, with tips one
    // column apart, form a symmetrical spike. Height 8 gives 9, then 8, with tips at columns 3 and
    // 4.
    const int spacing = std::max(4, height + 1) & ~1;
    for (int x = 0; x < width; x += spacing) {
        fillTriangle(spikes, x, height - 1, x + spacing - 1, height - 1, x + spacing / 2 - 1, 0, 1);
        fillTriangle(spikes, x, height - 1, x + spacing - 1, height - 1, x + spacing / 2, 0, 1);
    }
    fillRect(spikes, 0, height - 2, width, 2, 1);
    paintShaded(canvas, spikes, metal);
    for (int x = spacing / 2 - 1; x < width; x += spacing) {
        plot(canvas, x, 1, 15);
    }
}

void drawFence(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const Ramp wood = rampOf(randomChance(rng, 60) ? Material::Wood : Material::Bone);
    Canvas fence = makeCanvas(width, height);
    fillRect(fence, 0, height / 4, width, std::max(2, height / 4), 1);
    fillRect(fence, 0, height * 5 / 8, width, std::max(2, height / 4), 1);
    // Posts join the rails in one mask, so the shading outlines the fence as a whole and draws no
    // rim where they cross.
    for (int x = 1; x < width; x += 6) {
        fillRect(fence, x, 1, 3, height - 1, 1);
        plot(fence, x + 1, 0, 1);
    }
    paintShaded(canvas, fence, wood);
}

void drawLedge(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    // Drawn before the rock material although it is used last; swapping the two would change the
    // picture for a seed.
    const bool grassy = randomChance(rng, 50);
    const Ramp rock = rampOf(randomMaterialOf(rng, {Material::Steel, Material::Wood, Material::Gold, Material::Bone}));
    Canvas slab = makeCanvas(width, height);
    fillRect(slab, 0, 0, width, height, 1);
    paintShaded(canvas, slab, rock);
    const int block = std::max(6, height * 2);
    for (int x = randomBetween(rng, 2, block); x < width - 1; x += block) {
        drawLine(canvas, x, 1, x, height - 2, rock.outline);
        plot(canvas, x + 1, 1, rock.light);
    }
    if (grassy) {
        for (int x = 0; x < width; ++x) {
            plot(canvas, x, 0, x % 3 == 0 ? 14 : 10);
            if (height > 3) plot(canvas, x, 1, (x % 4 == 1) ? 10 : 2);
        }
    }
}

}  // namespace

// A kind without a case leaves the canvas as it was.
void drawStrip(Canvas& canvas, StripKind kind, Rng& rng) {
    switch (kind) {
    case StripKind::Gauge: drawGauge(canvas, rng); break;
    case StripKind::Chain: drawChain(canvas, rng); break;
    case StripKind::Rope: drawRope(canvas, rng); break;
    case StripKind::Arrow: drawArrow(canvas, rng); break;
    case StripKind::Spikes: drawSpikes(canvas, rng); break;
    case StripKind::Fence: drawFence(canvas, rng); break;
    case StripKind::Ledge: drawLedge(canvas, rng); break;
    }
}

}  // namespace demo
