/*
 * Paints one piece of scenery onto a canvas: drawScenery picks the routine by kind, and the
 * routine works from back to front. Parts are built as masks, many of them on the left half only
 * and then mirrored, and are shaded into the canvas one over another, so the order of the paint
 * calls decides what hides what. Mirroring and cutting must come before shading, which takes
 * outline and light from the mask's edges. Random draws come from one Rng, so their order is part
 * of each picture.
 */
#include "demo/scenery.h"

#include <algorithm>
#include <cmath>

#include "demo/art_helpers.h"

namespace demo {

namespace {

// The trunk runs from row top to the foot of the canvas. Callers paint it before the foliage,
// which hides its upper end, and pass an even thickness, which keeps it centred about width / 2.
void drawTrunk(Canvas& canvas, int top, int thickness) {
    Canvas trunk = makeCanvas(canvas.width, canvas.height);
    const int left = canvas.width / 2 - thickness / 2;
    fillRect(trunk, left, top, thickness, canvas.height - top, 1);
    // Roots flare out at the foot.
    fillTriangle(trunk, left - 2, canvas.height - 1, left, canvas.height - 4, left + 1, canvas.height - 1, 1);
    mirrorLeftHalf(trunk);
    paintShaded(canvas, trunk, rampOf(Material::Wood));
}

void drawTree(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material foliage = randomMaterialOf(
        rng, {Material::Green, Material::Green, Material::Green, Material::Teal, Material::Ember, Material::Magenta});
    const double canopyBottom = height * randomFraction(rng, 0.6, 0.72);
    // Division binds tighter than &, so this is width / 6 rounded down to even: at width 32, 5
    // becomes 4. Starting three rows above canopyBottom tucks the trunk under the leaves.
    drawTrunk(canvas, static_cast<int>(canopyBottom) - 3, std::max(4, width / 6 & ~1));

    Canvas canopy = makeCanvas(width, height);
    const double rx = (width - 2) / 2.0;
    const double ry = (canopyBottom - 1) / 2.0;
    fillEllipse(canopy, cx, ry + 1, rx * 0.9, ry * 0.95, 1);
    const int lumps = randomBetween(rng, 2, 4);
    // The lobes are centred left of the middle and mirrored, which gives a bumpy but symmetric
    // edge. Each number is drawn in its own statement, because C++ does not fix the order in which
    // arguments are evaluated and the tree could then differ between compilers.
    for (int i = 0; i < lumps; ++i) {
        const double lx = cx - rx * randomFraction(rng, 0.2, 0.55);
        const double ly = ry + 1 + ry * randomFraction(rng, -0.55, 0.45);
        const double lobeRy = ry * randomFraction(rng, 0.35, 0.5);
        const double lobeRx = rx * randomFraction(rng, 0.35, 0.5);
        fillEllipse(canopy, lx, ly, lobeRx, lobeRy, 1);
    }
    mirrorLeftHalf(canopy);
    const Ramp ramp = rampOf(foliage);
    paintShaded(canvas, canopy, ramp);
    // Leaf texture: little lit clusters and dark hollows.
    for (int i = 0; i < width * height / 30; ++i) {
        const int x = randomBetween(rng, 1, width - 2);
        const int y = randomBetween(rng, 1, static_cast<int>(canopyBottom));
        if (isInterior(canopy, x, y) && isInterior(canopy, x + 1, y)) {
            const bool upper = y < ry;
            plot(canvas, x, y, upper ? ramp.light : ramp.outline);
            plot(canvas, x + 1, y, upper ? ramp.base : ramp.outline);
        }
    }
    // The chance is drawn for green foliage only, so other trees take fewer numbers from rng. Of
    // the four tries, those that start outside the canopy's interior are skipped.
    if (foliage == Material::Green && randomChance(rng, 50)) {
        for (int i = 0; i < 4; ++i) {
            const int x = randomBetween(rng, 2, width - 3);
            const int y = randomBetween(rng, 3, static_cast<int>(canopyBottom) - 2);
            if (isInterior(canopy, x, y)) {
                fillRect(canvas, x, y, 2, 2, 12);
                plot(canvas, x, y, 15);
            }
        }
    }
}

void drawPine(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const bool snowy = randomChance(rng, 30);
    const int trunkTop = height - std::max(3, height / 7);
    drawTrunk(canvas, trunkTop - 1, std::max(2, width / 8 & ~1));
    const int layers = height >= 30 ? 4 : 3;
    // Each tier starts 0.75 of a tier below the last, so n tiers span 0.75n + 0.25 tier heights.
    // At height 32 trunkTop is 28 and the four tiers are 27 / 3.25 = 8.3 rows high, with tops at
    // rows 0, 6, 12 and 18. Each lower tier covers the foot of the one above.
    const double layerHeight = (trunkTop - 1) / (layers * 0.75 + 0.25);
    const Ramp ramp = rampOf(randomChance(rng, 70) ? Material::Green : Material::Teal);
    for (int i = 0; i < layers; ++i) {
        Canvas layer = makeCanvas(width, height);
        const int top = static_cast<int>(i * layerHeight * 0.75);
        const int bottom = static_cast<int>(top + layerHeight);
        const double half = (width - 2) / 2.0 * (0.45 + 0.55 * (i + 1) / layers);
        fillTriangle(layer, static_cast<int>(std::lround(cx - half)), bottom, width / 2 - 1, bottom, width / 2 - 1, top,
                     1);
        mirrorLeftHalf(layer);
        paintShaded(canvas, layer, ramp);
        if (snowy) {
            for (int x = 0; x < width; ++x) {
                for (int y = top; y < bottom; ++y) {
                    // Picks interior pixels with no interior pixel two rows above, so snow lies at
                    // most two deep along a tier's upper edge. It goes on before the next tier,
                    // which may cover part of it.
                    if (isInterior(layer, x, y) && !isInterior(layer, x, y - 2)) {
                        plot(canvas, x, y, 15);
                    }
                }
            }
        }
    }
    plot(canvas, width / 2 - 1, 0, 14);
    plot(canvas, width / 2, 0, 14);
}

void drawMushroom(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material capMaterial =
        randomMaterialOf(rng, {Material::Red, Material::Red, Material::Violet, Material::Gold, Material::Blue});
    const int capBottom = static_cast<int>(height * randomFraction(rng, 0.5, 0.6));
    Canvas stem = makeCanvas(width, height);
    const int stemHalf = std::max(2, width / 5);
    // Starts one row above capBottom, so that the cap, painted later, covers the join.
    fillRect(stem, width / 2 - stemHalf, capBottom - 1, stemHalf * 2, height - capBottom + 1, 1);
    fillEllipse(stem, cx, height - 2, stemHalf + 1, 1.5, 1);
    paintShaded(canvas, stem, rampOf(Material::Bone));
    if (randomChance(rng, 50)) {
        // a sleepy face on the stem
        const int eyeY = capBottom + (height - capBottom) / 3;
        plot(canvas, width / 2 - 2, eyeY, 0);
        plot(canvas, width / 2 + 1, eyeY, 0);
        plot(canvas, width / 2 - 1, eyeY + 2, 12);
        plot(canvas, width / 2, eyeY + 2, 12);
    }
    Canvas cap = makeCanvas(width, height);
    // A full ellipse centred on capBottom, cleared below that row, leaves a dome with a flat foot.
    // With capBottom 11 it would reach from row 1 to row 21, and rows 1 to 11 remain.
    fillEllipse(cap, cx, capBottom, (width - 2) / 2.0, capBottom - 1, 1);
    fillRect(cap, 0, capBottom + 1, width, height, 0);
    const Ramp ramp = rampOf(capMaterial);
    paintShaded(canvas, cap, ramp);
    Canvas spots = makeCanvas(width, height);
    const int spotCount = randomBetween(rng, 2, 3);
    for (int i = 0; i < spotCount; ++i) {
        const double spotY = capBottom * randomFraction(rng, 0.35, 0.75);
        const double spotX = cx - (width / 2.0) * randomFraction(rng, 0.15, 0.6);
        fillEllipse(spots, spotX, spotY, std::max(1.0, width * 0.07), std::max(1.0, width * 0.06), 1);
    }
    mirrorLeftHalf(spots);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Only the cap's interior takes spots, so its outline stays unbroken.
            if (pixelAt(spots, x, y) && isInterior(cap, x, y)) {
                plot(canvas, x, y, 15);
            }
        }
    }
}

// Chimney, wall, roof, door and windows go on in that order: the roof has to hide the chimney's
// lower part and the top of the wall, and the door and windows must lie on the finished wall.
void drawHouse(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const Material walls = randomMaterialOf(rng, {Material::Bone, Material::Wood, Material::Steel, Material::Gold});
    const Material roof =
        randomMaterialOf(rng, {Material::Red, Material::Blue, Material::Dusk, Material::Ember, Material::Teal});
    const int eaves = static_cast<int>(height * randomFraction(rng, 0.4, 0.5));
    const int wallLeft = std::max(2, width / 10);

    Canvas chimney = makeCanvas(width, height);
    const int chimneyX = width * 2 / 3;
    fillRect(chimney, chimneyX, 1, std::max(3, width / 10), eaves, 1);
    paintShaded(canvas, chimney, rampOf(Material::Red));
    plot(canvas, chimneyX + 1, 0, 7);

    Canvas wall = makeCanvas(width, height);
    fillRect(wall, wallLeft, eaves, width - 2 * wallLeft, height - eaves, 1);
    const Ramp wallRamp = rampOf(walls);
    paintShaded(canvas, wall, wallRamp);

    Canvas roofMask = makeCanvas(width, height);
    fillTriangle(roofMask, 0, eaves + 1, width / 2 - 1, 1, width / 2 - 1, eaves + 1, 1);
    mirrorLeftHalf(roofMask);
    const Ramp roofRamp = rampOf(roof);
    paintShaded(canvas, roofMask, roofRamp);
    for (int y = 4; y < eaves; y += 3) {
        for (int x = 0; x < width; ++x) {
            // Leaves a gap wherever x + y is a multiple of 4. In row 4 the gaps fall at columns 0,
            // 4, 8 and in row 7 at columns 1, 5, 9, so they step sideways from course to course.
            if (isInterior(roofMask, x, y) && (x + y) % 4 != 0) {
                plot(canvas, x, y, roofRamp.shadow);
            }
        }
    }

    // A door in the middle and lit windows either side.
    const int doorWidth = std::max(4, width / 6 & ~1);
    const int doorTop = height - std::max(6, (height - eaves) * 6 / 10);
    Canvas door = makeCanvas(width, height);
    fillRect(door, width / 2 - doorWidth / 2, doorTop, doorWidth, height - doorTop, 1);
    paintShaded(canvas, door, rampOf(walls == Material::Wood ? Material::Red : Material::Wood));
    plot(canvas, width / 2 + doorWidth / 2 - 2, (doorTop + height) / 2, 14);
    const int windowSize = std::max(3, std::min((height - eaves) / 3, width / 7));
    const int windowY = eaves + std::max(2, (height - eaves) / 4);
    Canvas windows = makeCanvas(width, height);
    // Centres the window between the wall's left edge and the door. At 48 x 48 with eaves at 21,
    // that gap is 16 columns and windowSize is 6, which leaves 10 free, so windowX is 4 + 5 = 9.
    // The window then fills columns 9 to 15, with its bar in the middle at 12.
    const int windowX = wallLeft + std::max(2, (width / 2 - doorWidth / 2 - wallLeft - windowSize) / 2);
    fillRect(windows, windowX, windowY, windowSize + 1, windowSize, 1);
    mirrorLeftHalf(windows);
    paintShaded(canvas, windows, rampOf(Material::Gold));
    for (int y = windowY; y < windowY + windowSize; ++y) {
        plot(canvas, windowX + windowSize / 2, y, 6);
        plot(canvas, width - 1 - windowX - windowSize / 2, y, 6);
    }
}

void drawTower(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const int half = std::max(4, width * 3 / 10);
    const bool coneRoof = randomChance(rng, 50);
    // A cone roof takes the top third; otherwise three rows are kept for the battlements.
    const int bodyTop = coneRoof ? height / 3 : 3;
    const Ramp stone = rampOf(randomMaterialOf(rng, {Material::Steel, Material::Bone, Material::Gold}));

    Canvas body = makeCanvas(width, height);
    fillRect(body, width / 2 - half, bodyTop, half * 2, height - bodyTop, 1);
    if (!coneRoof) {
        // Battlements.
        fillRect(body, width / 2 - half - 1, bodyTop, half * 2 + 2, 3, 1);
        // Two-pixel blocks every four columns: at width 32, half is 9 and the blocks start at 6,
        // 10 and 14. The last one meets its mirror image at 16, so the middle block is four wide.
        for (int x = width / 2 - half - 1; x < width / 2; x += 4) {
            fillRect(body, x, 0, 2, 3, 1);
        }
        mirrorLeftHalf(body);
    }
    paintShaded(canvas, body, stone);
    for (int y = bodyTop + 4; y < height - 1; y += 4) {
        for (int x = width / 2 - half + 1; x < width / 2 + half - 1; ++x) {
            // Shifts the joints three columns per course, half their spacing of six, as bricks are
            // laid. With bodyTop 3, row 7 has them where x % 6 is 3 and row 11 where it is 0.
            if ((x + (y / 4) * 3) % 6 != 0) continue;
            plot(canvas, x, y, stone.outline);
            plot(canvas, x, y + 1, stone.outline);
        }
        for (int x = width / 2 - half + 1; x < width / 2 + half - 1; ++x) {
            plot(canvas, x, y, stone.outline);
        }
    }
    if (coneRoof) {
        Canvas roof = makeCanvas(width, height);
        fillTriangle(roof, width / 2 - half - 2, bodyTop + 1, width / 2 - 1, 0, width / 2 - 1, bodyTop + 1, 1);
        mirrorLeftHalf(roof);
        paintShaded(canvas, roof, rampOf(randomMaterialOf(rng, {Material::Red, Material::Blue, Material::Violet})));
    }
    // A slit window with a light, and an arched door.
    const int windowY = bodyTop + (height - bodyTop) / 4;
    fillRect(canvas, width / 2 - 1, windowY, 2, std::max(3, height / 10), 0);
    plot(canvas, width / 2 - 1, windowY + 1, 14);
    Canvas door = makeCanvas(width, height);
    const double doorRx = std::max(2.0, half * 0.45);
    // The circle makes the arch and the rectangle the door below its centre. With half at 9 the
    // radius is 4.05 and the centre lies about 6.5 rows above the foot.
    fillEllipse(door, cx, height - doorRx * 1.6, doorRx, doorRx, 1);
    fillRect(door, static_cast<int>(std::lround(cx - doorRx)), static_cast<int>(height - doorRx * 1.6),
             static_cast<int>(std::lround(2 * doorRx)) + 1, height, 1);
    paintShaded(canvas, door, rampOf(Material::Wood));
}

void drawCloud(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const bool storm = randomChance(rng, 30);
    // A storm cloud ends two thirds of the way down, which leaves room for rain and a bolt.
    const int base = storm ? height * 2 / 3 : height - 2;
    Canvas cloud = makeCanvas(width, height);
    fillEllipse(cloud, width / 2.0, base - height * 0.2, width * 0.45, height * 0.22, 1);
    const int puffs = std::max(3, width / 10);
    for (int i = 0; i < puffs; ++i) {
        // At least three puffs means puffs - 1 is never 0. At width 40 the four puffs are centred
        // at 6, 15.3, 24.7 and 34. Each circle's centre is its own radius above base, so all of
        // them rest on the same line.
        const double x = width * (0.15 + 0.7 * i / (puffs - 1));
        const double r = std::min(height * randomFraction(rng, 0.22, 0.4), width * 0.2);
        fillEllipse(cloud, x, base - r, r, r, 1);
    }
    fillRect(cloud, 0, base + 1, width, height, 0);
    paintShaded(canvas, cloud, rampOf(storm ? Material::Dusk : Material::Bone));
    if (storm) {
        for (int x = 3; x < width - 3; x += 4) {
            // Staggers the drops without a random draw: those for columns 3, 7 and 11 start 0, 1
            // and 2 rows lower.
            const int y = base + 2 + (x * 7) % 3;
            plot(canvas, x, y, 9);
            plot(canvas, x - 1, y + 1, 11);
        }
        drawLine(canvas, width / 2, base + 1, width / 2 - 2, base + 3, 14);
        drawLine(canvas, width / 2 - 2, base + 3, width / 2, height - 1, 14);
    }
}

}  // namespace

// A new kind needs its own case here: there is no default, and an unmatched value leaves the
// canvas untouched.
void drawScenery(Canvas& canvas, SceneryKind kind, Rng& rng) {
    switch (kind) {
    case SceneryKind::Tree: drawTree(canvas, rng); break;
    case SceneryKind::Pine: drawPine(canvas, rng); break;
    case SceneryKind::Mushroom: drawMushroom(canvas, rng); break;
    case SceneryKind::House: drawHouse(canvas, rng); break;
    case SceneryKind::Tower: drawTower(canvas, rng); break;
    case SceneryKind::Cloud: drawCloud(canvas, rng); break;
    }
}

}  // namespace demo
