/*
 * Draws handheld items, each scaled to the size of its canvas. A part is built as a mask on a
 * scratch canvas, where a value of 0 cuts pixels away again, and is then painted onto the target
 * in a shaded ramp or one flat colour. Parts painted later hide the overlapping ends of earlier
 * ones, and single-pixel details go on after the paint they sit on. Minimum sizes keep the shapes
 * from vanishing on small canvases.
 */
#include <algorithm>
#include <cmath>

#include "demo/art_helpers.h"
#include "demo/item_parts.h"

namespace demo {

void drawSword(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    // From width 12 up the blade stays 4 wide; below that it takes half the canvas, so width 6
    // gives 3 and width 4 gives 2.
    const int bladeWidth = width >= 12 ? 4 : std::max(2, width / 2);
    const int bladeLeft = width / 2 - bladeWidth / 2;
    const int guardY = static_cast<int>(height * randomFraction(rng, 0.6, 0.7));
    const int guardHeight = height >= 20 ? 3 : 2;
    const Material steel = randomMaterialOf(rng, {Material::Steel, Material::Steel, Material::Cyan, Material::Gold});
    const Material hilt = randomMaterialOf(rng, {Material::Gold, Material::Steel, Material::Red, Material::Wood});

    Canvas blade = makeCanvas(width, height);
    const int tipLength = std::max(2, bladeWidth);
    fillRect(blade, bladeLeft, tipLength, bladeWidth, guardY - tipLength, 1);
    // Two triangles with neighbouring apexes make a tip two pixels wide, centred on a canvas of
    // even width.
    fillTriangle(blade, bladeLeft, tipLength, bladeLeft + bladeWidth - 1, tipLength, width / 2, 0, 1);
    fillTriangle(blade, bladeLeft, tipLength, bladeLeft + bladeWidth - 1, tipLength, width / 2 - 1, 0, 1);
    paintShaded(canvas, blade, rampOf(steel));
    // The fuller catches the light down the middle of the blade.
    for (int y = tipLength + 1; y < guardY - 1; ++y) {
        plot(canvas, width / 2 - 1, y, rampOf(steel).light);
    }

    Canvas grip = makeCanvas(width, height);
    const int pommelHeight = height >= 16 ? 3 : 2;
    // Runs from the guard's last row to the pommel's first, one row of overlap at each end. The
    // guard and pommel are painted afterwards and cover both joins.
    fillRect(grip, width / 2 - 1, guardY + guardHeight - 1, 2, height - pommelHeight - guardY - guardHeight + 2, 1);
    paintShaded(canvas, grip, rampOf(randomMaterialOf(rng, {Material::Wood, Material::Dusk, Material::Ember})));
    for (int y = guardY + guardHeight; y < height - pommelHeight; y += 2) {
        plot(canvas, width / 2 - 1, y, 8);
    }

    Canvas guard = makeCanvas(width, height);
    // Width 16 gives min(8, 2 + 3 + 2) = 7, a guard of 14 columns. Width 8 gives min(4, 2 + 3 + 1)
    // = 4, which fills the canvas from edge to edge.
    const int guardHalf = std::max(2, std::min(width / 2, bladeWidth / 2 + 3 + width / 8));
    fillRect(guard, width / 2 - guardHalf, guardY, guardHalf * 2, guardHeight, 1);
    fillRect(guard, width / 2 - 2, height - pommelHeight, 4, pommelHeight, 1);
    paintShaded(canvas, guard, rampOf(hilt));
    if (width >= 12) {
        plot(canvas, width / 2 - 1, height - pommelHeight + 1, 12);
        plot(canvas, width / 2, height - pommelHeight + 1, 12);
    }
}

void drawAxe(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const int shaftX = width / 2 - 1 + (width >= 16 ? 1 : 0);

    Canvas shaft = makeCanvas(width, height);
    fillRect(shaft, shaftX, 1, 2, height - 1, 1);
    paintShaded(canvas, shaft, rampOf(Material::Wood));

    Canvas head = makeCanvas(width, height);
    const double bladeRy = height * 0.22;
    const double bladeCy = bladeRy + 2;
    // The ellipse reaches about to the left edge: with shaftX 8 its centre is column 7 and its
    // radius 7.6. The next step clears everything from the shaft rightwards and leaves just the
    // left half as the blade.
    fillEllipse(head, shaftX - 1, bladeCy, std::max(3.0, shaftX * 0.95), bladeRy, 1);
    fillRect(head, shaftX, 0, width, height, 0);
    // The socket that wraps the shaft has to come after the clearing, which would erase its right
    // part. Its last column, shaftX + 3, is where the spike begins.
    fillRect(head, shaftX - 2, static_cast<int>(bladeCy - bladeRy * 0.4), 6, static_cast<int>(bladeRy * 0.8) + 1, 1);
    // A back spike.
    fillTriangle(head, shaftX + 3, static_cast<int>(bladeCy - 2), shaftX + 3, static_cast<int>(bladeCy + 2), width - 1,
                 static_cast<int>(bladeCy), 1);
    paintShaded(canvas, head, rampOf(randomMaterialOf(rng, {Material::Steel, Material::Steel, Material::Cyan})));
    plotGlint(canvas, std::max(1, shaftX / 2), static_cast<int>(bladeCy - bladeRy * 0.4), false);
}

void drawStaff(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    // The smaller of the two limits decides: 16 by 32 gives min(4.9, 3.84), so the height sets the
    // radius and the orb's centre lies at 5.84.
    const double orbR = std::max(1.5, std::min((width - 2) / 2.0 * 0.7, height * 0.12));
    const double orbCy = orbR + 2;

    Canvas shaft = makeCanvas(width, height);
    fillRect(shaft, width / 2 - 1, static_cast<int>(orbCy), 2, height - static_cast<int>(orbCy), 1);
    paintShaded(canvas, shaft, rampOf(randomMaterialOf(rng, {Material::Wood, Material::Wood, Material::Dusk})));
    // With that 16 by 32 canvas the marks start at row 9 + 3 = 12 and repeat at 16, 20, 24 and 28,
    // clear of the orb and the last two rows.
    for (int y = static_cast<int>(orbCy + orbR) + 3; y < height - 2; y += 4) {
        plot(canvas, width / 2 - 1, y, 14);
    }

    Canvas prongs = makeCanvas(width, height);
    const int clawY = static_cast<int>(orbCy + orbR * 0.6);
    // The prong rises from the shaft to the orb's left side. It is painted before the orb, which
    // therefore appears to sit in front of its holder.
    drawThickLine(prongs, width / 2 - 1, clawY + 2, static_cast<int>(cx - orbR), static_cast<int>(orbCy - orbR * 0.3),
                  2, 1);
    mirrorLeftHalf(prongs);
    paintShaded(canvas, prongs, rampOf(Material::Gold));

    Canvas orb = makeCanvas(width, height);
    fillEllipse(orb, cx, orbCy, orbR, orbR, 1);
    const Material glow =
        randomMaterialOf(rng, {Material::Cyan, Material::Magenta, Material::Red, Material::Green, Material::Blue});
    paintShaded(canvas, orb, rampOf(glow));
    plotGlint(canvas, static_cast<int>(cx - orbR * 0.35), static_cast<int>(orbCy - orbR * 0.35), orbR >= 4);
}

void drawTorch(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const int cupY = static_cast<int>(height * randomFraction(rng, 0.4, 0.48));

    Canvas handle = makeCanvas(width, height);
    fillTriangle(handle, width / 2 - 3, cupY, width / 2 + 2, cupY, width / 2 - 1, height - 1, 1);
    fillTriangle(handle, width / 2 - 3, cupY, width / 2 + 2, cupY, width / 2, height - 1, 1);
    paintShaded(canvas, handle, rampOf(Material::Wood));

    Canvas cup = makeCanvas(width, height);
    const int cupHalf = std::max(3, width / 3);
    fillRect(cup, width / 2 - cupHalf, cupY - 2, cupHalf * 2, 3, 1);
    paintShaded(canvas, cup, rampOf(Material::Steel));

    // The flame in layers, hottest at the core.
    const double flameRx = std::max(2.0, cupHalf - 0.5);
    // Puts the bottom of the ellipse on the cup's top row. With cupY 14 and flameRx 4.5 the centre
    // is 12 - 4.95 = 7.05.
    const double flameCy = cupY - 2 - flameRx * 1.1;
    Canvas flame = makeCanvas(width, height);
    fillEllipse(flame, cx, flameCy, flameRx, flameRx * 1.1, 1);
    fillTriangle(flame, static_cast<int>(cx - flameRx * 0.7), static_cast<int>(flameCy),
                 static_cast<int>(cx + flameRx * 0.7) + 1, static_cast<int>(flameCy), static_cast<int>(cx), 0, 1);
    // The cup is already painted, so the flame is cut off at the cup's top row to keep it visible.
    // The two inner layers are cut the same way.
    fillRect(flame, 0, cupY - 2, width, height, 0);
    paintFlat(canvas, flame, 4);
    Canvas middle = makeCanvas(width, height);
    fillEllipse(middle, cx, flameCy + 1, flameRx - 1, flameRx * 0.9, 1);
    fillTriangle(middle, static_cast<int>(cx - 1), static_cast<int>(flameCy), static_cast<int>(cx + 2),
                 static_cast<int>(flameCy), static_cast<int>(cx), 2, 1);
    fillRect(middle, 0, cupY - 2, width, height, 0);
    paintFlat(canvas, middle, 12);
    Canvas core = makeCanvas(width, height);
    // For canvases up to 11 wide cupHalf is 3 and flameRx 2.5, which would leave a core radius of
    // 0.3; the floor of 0.8 applies instead.
    fillEllipse(core, cx, flameCy + flameRx * 0.4, std::max(0.8, flameRx - 2.2), flameRx * 0.6, 1);
    fillRect(core, 0, cupY - 2, width, height, 0);
    paintFlat(canvas, core, 14);
    plot(canvas, static_cast<int>(cx), static_cast<int>(flameCy + flameRx * 0.5), 15);
}

void drawKey(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    const Material metal =
        randomMaterialOf(rng, {Material::Gold, Material::Gold, Material::Steel, Material::Cyan, Material::Red});
    const double ringR = std::max(2.5, std::min((width - 2) / 2.0, height * 0.2));
    const double ringCy = ringR + 0.5;

    Canvas key = makeCanvas(width, height);
    fillEllipse(key, cx, ringCy, ringR, ringR, 1);
    // Cuts the hole, leaving a band 2.5 thick: ringR 6.4 gives a hole of radius 3.9. At the
    // smallest ring, 2.5, the hole would shrink to nothing, so it is held at 0.6.
    fillEllipse(key, cx, ringCy, std::max(0.6, ringR - 2.5), std::max(0.6, ringR - 2.5), 0);
    fillRect(key, width / 2 - 1, static_cast<int>(ringCy + ringR) - 1, 3, height - static_cast<int>(ringCy + ringR) + 1,
             1);
    // Two teeth of different lengths on the bit.
    const int toothLength = std::max(2, static_cast<int>(ringR * 0.8));
    fillRect(key, width / 2 + 2, height - 3, toothLength, 3, 1);
    // Fills rows height - 7 and height - 6, which leaves two empty rows above the lower tooth.
    fillRect(key, width / 2 + 2, height - 7, std::max(1, toothLength - 1), 2, 1);
    paintShaded(canvas, key, rampOf(metal));
    plotGlint(canvas, static_cast<int>(cx - ringR * 0.6), static_cast<int>(ringCy - ringR * 0.5), false);
}

void drawBomb(Canvas& canvas, Rng& rng) {
    const int width = canvas.width;
    const int height = canvas.height;
    const double cx = centreLine(canvas);
    // The 4 rows taken off the height leave space above the ball for the cap and fuse; 16 by 16
    // allows a radius of at most 6.
    const double r = std::min((width - 2) / 2.0, (height - 4) / 2.0) * randomFraction(rng, 0.85, 1.0);
    const double cy = height - 1 - r;

    Canvas ball = makeCanvas(width, height);
    fillEllipse(ball, cx, cy, r, r, 1);
    paintShaded(canvas, ball, rampOf(Material::Dusk));
    plotGlint(canvas, static_cast<int>(cx - r * 0.45), static_cast<int>(cy - r * 0.45), r >= 5);

    Canvas cap = makeCanvas(width, height);
    // The cap's third row overlaps the top of the ball. With height 16 and r 6, cy is 9, the ball
    // starts at row 3 and the cap covers rows 1 to 3.
    const int capTop = static_cast<int>(cy - r) - 2;
    fillRect(cap, width / 2 - 2, capTop, 4, 3, 1);
    paintShaded(canvas, cap, rampOf(Material::Steel));
    // The fuse curls off to the right and ends in a spark.
    const int fuseEndX = std::min(width - 2, width / 2 + 3);
    drawLine(canvas, width / 2, capTop - 1, fuseEndX, std::max(1, capTop - 3), 6);
    plot(canvas, fuseEndX, std::max(1, capTop - 3) - 1, 14);
    // fuseEndX is at most width - 2, so this pixel to its right still fits on the canvas.
    plot(canvas, fuseEndX + 1, std::max(1, capTop - 3), 12);
    plot(canvas, fuseEndX - 1, std::max(1, capTop - 3) - 1, 12);
    // With capTop at 4 or less both clamps give row 0, and this pixel replaces the one of colour
    // 14 plotted above. Otherwise it lies higher, as with capTop 5, where the rows are 1 and 0.
    plot(canvas, fuseEndX, std::max(0, capTop - 5), 15);
}

}  // namespace demo
