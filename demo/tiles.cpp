/*
 * Covers a whole canvas with a repeating surface, one private painter per tile kind behind a
 * single switch. Some painters work out a colour for every pixel from its row and column; others
 * lay down a ground colour and stack many small shapes on it, each made as a mask of its own and
 * then shaded or painted flat. Scattered marks are counted by canvas area, so small tiles get few
 * or none. All randomness comes from the caller's generator, so the number and order of draws
 * decide the picture for a seed.
 */
#include "demo/tiles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "demo/art_helpers.h"
#include "demo/portable_math.h"

namespace demo {

namespace {

// Colour indices for one brick scheme. A scheme whose shadow equals its face has no darker tone of
// its own; drawBricks then mixes gap and face instead.
struct TileColours {
    int gap = 8;
    int shadow = 4;
    int face = 12;
    int light = 14;
};

// A chessboard mix: a where x + y is odd, b where it is even.
int ditherOf(int a, int b, int x, int y) { return ((x + y) & 1) ? a : b; }

void drawBricks(Canvas& canvas, Rng& rng) {
    constexpr std::array<TileColours, 4> schemes{{{8, 4, 4, 12}, {0, 4, 6, 14}, {8, 8, 7, 15}, {1, 1, 9, 11}}};
    const TileColours c = schemes[static_cast<std::size_t>(randomBetween(rng, 0, 3))];
    // The height is drawn at random for canvases of 24 rows or more; smaller ones use no draw
    // here, so the later draws shift with the size. A brick 3 high has just a gap, a light and a
    // shadow row.
    const int brickHeight = canvas.height >= 24 ? randomBetween(rng, 5, 6) : (canvas.height >= 10 ? 4 : 3);
    const int brickWidth = randomBetween(rng, 8, 12);
    for (int y = 0; y < canvas.height; ++y) {
        const int row = y / brickHeight;
        const int inRow = y % brickHeight;
        // Odd rows slide by half a brick. With bricks 9 wide the shift is 4, so their upright gaps
        // fall at columns 5 and 14 rather than 0 and 9.
        const int shift = (row % 2) * (brickWidth / 2);
        for (int x = 0; x < canvas.width; ++x) {
            const int inBrick = (x + shift) % brickWidth;
            int colour = c.face;
            if (inRow == 0 || inBrick == 0) {
                colour = c.gap;
            } else if (inRow == 1 || inBrick == 1) {
                colour = c.light;
            } else if (inRow == brickHeight - 1 || inBrick == brickWidth - 1) {
                colour = c.shadow == c.face ? ditherOf(c.gap, c.face, x, y) : c.shadow;
            }
            plot(canvas, x, y, colour);
        }
    }
    // A few chipped and stained bricks.
    const int marks = canvas.width * canvas.height / 60;
    // A 32 by 32 tile gets 17 tries. Tries that miss the face colour are dropped, which keeps the
    // mortar lines and lit edges whole.
    for (int i = 0; i < marks; ++i) {
        const int x = randomBetween(rng, 0, canvas.width - 1);
        const int y = randomBetween(rng, 0, canvas.height - 1);
        if (pixelAt(canvas, x, y) == c.face) {
            plot(canvas, x, y, c.shadow == c.face ? c.gap : c.shadow);
        }
    }
}

// Tufts of blades: a dark stem with a lit tip, leaning a little.
void drawTufts(Canvas& canvas, Rng& rng, int top, int bottom) {
    for (int i = 0; i < canvas.width * (bottom - top) / 10; ++i) {
        const int x = randomBetween(rng, 0, canvas.width - 1);
        // Starting at top + 2 keeps the blade tip, two rows higher, from rising above top.
        const int y = randomBetween(rng, top + 2, bottom);
        const int lean = randomBetween(rng, -1, 1);
        plot(canvas, x, y, 2);
        plot(canvas, x + lean, y - 1, 10);
        plot(canvas, x + lean, y - 2, randomChance(rng, 30) ? 14 : 10);
        plot(canvas, x + 1, y, 10);
    }
}

void drawGrass(Canvas& canvas, Rng& rng) {
    const bool meadow = randomChance(rng, 30);
    const int turf = meadow ? canvas.height : std::max(3, canvas.height / 3);
    // Earth below: brown with darker clods and light pebbles.
    fillRect(canvas, 0, 0, canvas.width, canvas.height, 6);
    for (int i = 0; i < canvas.width * canvas.height / 14; ++i) {
        const int x = randomBetween(rng, 0, canvas.width - 1);
        const int y = randomBetween(rng, turf, canvas.height - 1);
        plot(canvas, x, y, randomChance(rng, 70) ? 4 : 14);
        if (randomChance(rng, 30)) plot(canvas, x + 1, y, 8);
    }
    // Turf whose lower edge hangs down unevenly, lit blades on top.
    for (int x = 0; x < canvas.width; ++x) {
        // Before rounding, the edge wavers from about 1.5 rows above turf to 2.5 below it. The
        // turf goes on after the clods and covers those it hangs over.
        const int hang = turf + static_cast<int>(std::lround(1.5 * portableSin(x * 0.9) + randomBetween(rng, 0, 1)));
        fillRect(canvas, x, 0, 1, std::min(hang, canvas.height), 2);
        plot(canvas, x, 0, (x % 3 == 0) ? 14 : 10);
        if (x % 2 == 0) plot(canvas, x, 1, 10);
    }
    // In a meadow turf equals the canvas height, so the limit of height - 1 keeps the roots on the
    // last row at the lowest.
    drawTufts(canvas, rng, 0, std::min(turf, canvas.height - 1));
    if (meadow) {
        constexpr std::array<int, 4> petals{12, 13, 14, 15};
        for (int i = 0; i < canvas.width * canvas.height / 60; ++i) {
            // These ranges leave room for a petal on all four sides and keep the flowers off row
            // 0, where the lit blade tips are.
            const int x = randomBetween(rng, 1, canvas.width - 2);
            const int y = randomBetween(rng, 2, canvas.height - 2);
            const int petal = petals[static_cast<std::size_t>(randomBetween(rng, 0, 3))];
            plot(canvas, x - 1, y, petal);
            plot(canvas, x + 1, y, petal);
            plot(canvas, x, y - 1, petal);
            plot(canvas, x, y + 1, petal);
            plot(canvas, x, y, 14);
        }
    }
}

void drawWater(Canvas& canvas, Rng& rng) {
    const double phase = randomFraction(rng, 0, 6.28);
    const double waveLength = randomFraction(rng, 0.35, 0.6);
    const bool deep = randomChance(rng, 40);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            // y / 4 is a whole-number division, so the wave jumps by 1.7 radians every four rows
            // and the crests do not line up down the tile.
            const double wave = portableSin(x * waveLength + phase + (y / 4) * 1.7) * 1.6;
            // Bands repeat every five rows: 0 is a crest, 1 its dithered edge, 4 a trough, and the
            // rest plain water. In the top rows the sum can be negative, as with y = 1 and a wave
            // of -2; the remainder is then negative too and gets the plain colour.
            const int band = (y + static_cast<int>(std::lround(wave))) % 5;
            int colour = deep ? 1 : 9;
            if (band == 0) {
                colour = deep ? 9 : 11;
            } else if (band == 1 && ((x + y) & 1)) {
                colour = deep ? 9 : 11;
            } else if (band == 4) {
                colour = deep ? 0 : 1;
            }
            plot(canvas, x, y, colour);
        }
    }
    for (int i = 0; i < canvas.width * canvas.height / 50; ++i) {
        const int sparkleY = randomBetween(rng, 0, canvas.height - 1);
        const int sparkleX = randomBetween(rng, 0, canvas.width - 1);
        plot(canvas, sparkleX, sparkleY, 15);
    }
}

void drawStone(Canvas& canvas, Rng& rng) {
    const Material rock =
        randomMaterialOf(rng, {Material::Steel, Material::Steel, Material::Bone, Material::Gold, Material::Dusk});
    fillRect(canvas, 0, 0, canvas.width, canvas.height, 0);
    const int cell = canvas.height >= 16 ? randomBetween(rng, 7, 9) : std::max(4, canvas.height / 2);
    // The grid runs past the right and bottom edges and starts one column to the left, so shifted
    // and jittered cobbles still reach the borders.
    for (int gy = 0; gy * cell < canvas.height + cell; ++gy) {
        for (int gx = -1; gx * cell < canvas.width + cell; ++gx) {
            // Odd rows move half a cell. For a cell of 8, the cobble at gx 0, gy 1 is centred on x
            // = 8, give or take 1.
            const double cx = gx * cell + cell / 2.0 + (gy % 2) * cell / 2.0 + randomFraction(rng, -1.0, 1.0);
            const double cy = gy * cell + cell / 2.0 + randomFraction(rng, -1.0, 1.0);
            Canvas cobble = makeCanvas(canvas.width, canvas.height);
            // The radii are drawn in separate statements because C++ leaves the order of argument
            // evaluation open; inside the call, one seed could give different pictures. At cell 8
            // the x radius is 4 to about 5, so neighbours meet or overlap and the later one lies
            // on top.
            const double cobbleRy = cell * randomFraction(rng, 0.45, 0.55);
            const double cobbleRx = cell * randomFraction(rng, 0.5, 0.62);
            fillEllipse(cobble, cx, cy, cobbleRx, cobbleRy, 1);
            paintShaded(canvas, cobble, rampOf(rock));
        }
    }
}

void drawPlanks(Canvas& canvas, Rng& rng) {
    const int boardHeight = canvas.height >= 12 ? randomBetween(rng, 4, 6) : 3;
    const bool painted = randomChance(rng, 25);
    const Ramp wood = rampOf(painted ? Material::Red : Material::Wood);
    for (int y = 0; y < canvas.height; ++y) {
        const int row = y / boardHeight;
        const int inRow = y % boardHeight;
        // One joint per board, placed without a random draw: at width 32 the first three rows get
        // columns 7, 20 and 1. On canvases under 8 wide it can fall outside, and that board has no
        // joint.
        const int joint = (row * 13 + 7) % std::max(8, canvas.width);
        for (int x = 0; x < canvas.width; ++x) {
            int colour = wood.base;
            if (inRow == boardHeight - 1 || x == joint) {
                colour = wood.outline;
            } else if (inRow == 0) {
                colour = wood.light;
            } else if ((x * 7 + row * 11) % 9 == 0) {
                colour = painted ? wood.shadow : 4;  // grain
            }
            plot(canvas, x, y, colour);
        }
        if (inRow == boardHeight / 2) {
            // Nail heads two columns either side of the joint, wrapping at the edges. Adding the
            // width before subtracting keeps the remainder from going negative: joint 1 at width
            // 32 gives 31.
            plot(canvas, (joint + 2) % canvas.width, y, 15);
            plot(canvas, (joint + canvas.width - 2) % canvas.width, y, 7);
        }
    }
}

void drawLava(Canvas& canvas, Rng& rng) {
    fillRect(canvas, 0, 0, canvas.width, canvas.height, 4);
    for (int i = 0; i < canvas.width * canvas.height / 30; ++i) {
        Canvas blob = makeCanvas(canvas.width, canvas.height);
        const double x = randomFraction(rng, 0, canvas.width);
        const double y = randomFraction(rng, 0, canvas.height);
        const double blobRy = randomFraction(rng, 0.6, 1.6);
        const double blobRx = randomFraction(rng, 1, 3);
        fillEllipse(blob, x, y, blobRx, blobRy, 1);
        // Flat paint lets touching blobs run together; shading would put an outline round each.
        paintFlat(canvas, blob, 12);
        if (randomChance(rng, 50)) plot(canvas, static_cast<int>(x), static_cast<int>(y), 14);
    }
    // The crust comes after the blobs so that it floats on them. A later piece may cover an
    // earlier sparkle.
    for (int i = 0; i < canvas.width * canvas.height / 80; ++i) {
        Canvas crust = makeCanvas(canvas.width, canvas.height);
        const double crustY = randomFraction(rng, 0, canvas.height);
        const double crustX = randomFraction(rng, 0, canvas.width);
        fillEllipse(crust, crustX, crustY, 1.5, 1, 1);
        paintFlat(canvas, crust, 8);
        const int sparkleY = randomBetween(rng, 0, canvas.height - 1);
        const int sparkleX = randomBetween(rng, 0, canvas.width - 1);
        plot(canvas, sparkleX, sparkleY, 15);
    }
}

void drawRoof(Canvas& canvas, Rng& rng) {
    const Ramp tiles =
        rampOf(randomMaterialOf(rng, {Material::Red, Material::Blue, Material::Dusk, Material::Ember, Material::Teal}));
    fillRect(canvas, 0, 0, canvas.width, canvas.height, tiles.outline);
    const int shingle = canvas.height >= 12 ? 6 : 4;
    // Rows are only shingle - 2 apart, so this count reaches past the bottom edge. With shingles
    // of 6 on 24 rows, ten rows have centres from -1 to 35.
    const int rows = canvas.height / (shingle / 2) + 2;
    for (int row = 0; row < rows; ++row) {
        const int cy = row * (shingle - 2) - 1;
        for (int i = -1; i * shingle < canvas.width + shingle; ++i) {
            Canvas scale = makeCanvas(canvas.width, canvas.height);
            const double cx = i * shingle + (row % 2) * shingle / 2.0 + shingle / 2.0;
            fillEllipse(scale, cx, cy, shingle / 2.0 - 0.5, shingle / 2.0, 1);
            // Cutting off what lies above cy - 1 saves the row painted before it: the shingle
            // centred on 3 keeps rows 2 and down, and the next, centred on 7, starts at row 6.
            fillRect(scale, 0, 0, canvas.width, std::max(0, cy - 1), 0);
            paintShaded(canvas, scale, tiles);
        }
    }
}

void drawHedge(Canvas& canvas, Rng& rng) {
    const Material leaves = randomMaterialOf(rng, {Material::Green, Material::Green, Material::Teal});
    fillRect(canvas, 0, 0, canvas.width, canvas.height, 2);
    // Clumps of leaves in staggered rows, each lit from the top left.
    const int across = 7;
    const int down = 5;
    for (int row = -1; row * down < canvas.height + down; ++row) {
        for (int column = -1; column * across < canvas.width + across; ++column) {
            Canvas clump = makeCanvas(canvas.width, canvas.height);
            // Rows start at -1, where row % 2 is -1 in C++; comparing with 0 still treats that row
            // as odd, and odd rows move by 3.5.
            const double x = column * across + (row % 2 == 0 ? 0 : across / 2.0) + randomFraction(rng, -1, 1);
            const double y = row * down + randomFraction(rng, -0.5, 0.5);
            const double clumpRy = randomFraction(rng, 2.6, 3.2);
            const double clumpRx = randomFraction(rng, 3.2, 4.2);
            fillEllipse(clump, x, y, clumpRx, clumpRy, 1);
            paintShaded(canvas, clump, rampOf(leaves));
        }
    }
    // Sunlight falls on every other leaf edge only; solid it would glare.
    const Ramp ramp = rampOf(leaves);
    // Has to follow the last clump, since it looks for the light colour in the finished picture
    // and turns it to base on odd squares.
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (pixelAt(canvas, x, y) == ramp.light && ((x + y) & 1)) {
                plot(canvas, x, y, ramp.base);
            }
        }
    }
    // Blossoms of 2 by 2, six of them on a 32 by 32 tile; the ranges end at size - 2 so that the
    // second row and column fit.
    for (int i = 0; i < canvas.width * canvas.height / 150; ++i) {
        const int x = randomBetween(rng, 1, canvas.width - 2);
        const int y = randomBetween(rng, 1, canvas.height - 2);
        fillRect(canvas, x, y, 2, 2, 12);
        plot(canvas, x, y, 15);
    }
}

}  // namespace

// A kind without a case leaves the canvas untouched.
void drawTile(Canvas& canvas, TileKind kind, Rng& rng) {
    switch (kind) {
    case TileKind::Bricks: drawBricks(canvas, rng); break;
    case TileKind::Grass: drawGrass(canvas, rng); break;
    case TileKind::Water: drawWater(canvas, rng); break;
    case TileKind::Stone: drawStone(canvas, rng); break;
    case TileKind::Planks: drawPlanks(canvas, rng); break;
    case TileKind::Lava: drawLava(canvas, rng); break;
    case TileKind::Roof: drawRoof(canvas, rng); break;
    case TileKind::Hedge: drawHedge(canvas, rng); break;
    }
}

}  // namespace demo
