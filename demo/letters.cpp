/*
 * Turns characters and words into scaled, shaded lettering with a dark rim. Both entry points that
 * draw work out a scale and a centred position, then leave the pixels to one shared text painter.
 * Banner words are chosen and drawn with the same layout calculation, so a word picked for a size
 * also fits when it is drawn at that size. Words and banner styles are picked with the caller's
 * generator, so the order of calls affects the result.
 */
#include "demo/letters.h"

#include <algorithm>
#include <array>
#include <vector>

#include "demo/font.h"

namespace demo {

namespace {

// Cell size decides which of these sets is used. None may be empty, because glyphForCell takes the
// position modulo the set's length.
constexpr std::string_view wideCellGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?";
// Glyphs of a single row or a thin stroke (- = . ') would make poor sprites.
constexpr std::string_view tallCellGlyphs = "0123456789+*?$%&#@^<>()";
constexpr std::string_view narrowCellGlyphs = "!1I?:J";

// The 40 must match the list: extra words do not compile, while too few leave empty words at the
// end.
constexpr std::array<std::string_view, 40> bannerWords{
    "HP",        "MP",       "XP",    "GO",      "OK",    "UP",    "ATK",    "DEF",     "LVL",      "EXP",
    "KEY",       "MAP",      "INN",   "END",     "SHOP",  "EXIT",  "GOLD",   "TIME",    "DEMO",     "LIFE",
    "MAGIC",     "SCORE",    "START", "QUEST",   "LEVEL", "BONUS", "READY",  "PAUSE",   "STAGE 2",  "GAME OVER",
    "WELL DONE", "HI-SCORE", "1UP",   "WORLD 3", "ITEMS", "POWER", "ARMOUR", "DUNGEON", "TREASURE", "VICTORY",
};

constexpr int letterGap = 1;

// Gaps lie only between letters, so "HP" at scale 2 is 2 * 5 * 2 + 1 * 2 = 22 pixels wide. This
// must agree with how paintText advances its pen, or centring drifts. The rim is not counted.
int textWidth(std::string_view text, int scaleX) {
    const int count = static_cast<int>(text.size());
    return count == 0 ? 0 : count * letterColumns * scaleX + (count - 1) * letterGap * scaleX;
}

// The font's top rows lit, the bottom rows in shadow: a rounded, embossed look.
int colourForFontRow(int row, int x, int y, const Ramp& ramp) {
    if (row <= 1) {
        return ramp.light;
    }
    if (row >= 5) {
        // Where a ramp's shadow is its outline colour, a checkerboard of base and shadow keeps the
        // bottom rows from merging with the rim. It follows canvas pixels, not font pixels, so it
        // stays fine at any scale.
        return ramp.shadow == ramp.outline && ((x + y) & 1) == 0 ? ramp.base : ramp.shadow;
    }
    return ramp.base;
}

void paintText(Canvas& canvas, std::string_view text, int left, int top, int scaleX, int scaleY, const Ramp& ramp) {
    // The mask records which pixels are lit apart from their colours, so finding the rim does not
    // depend on which colour numbers the ramp holds.
    Canvas mask = makeCanvas(canvas.width, canvas.height);
    Canvas colours = makeCanvas(canvas.width, canvas.height);
    int penX = left;
    for (const char character : text) {
        const GlyphBitmap& glyph = glyphBitmap(character);
        for (int row = 0; row < letterRows * scaleY; ++row) {
            for (int column = 0; column < letterColumns * scaleX; ++column) {
                if (glyphPixel(glyph, column / scaleX, row / scaleY)) {
                    const int x = penX + column;
                    const int y = top + row;
                    plot(mask, x, y, 1);
                    plot(colours, x, y, colourForFontRow(row / scaleY, x, y, ramp));
                }
            }
        }
        penX += (letterColumns + letterGap) * scaleX;
    }
    // A dark rim on all eight sides keeps the letters clear on any background.
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (pixelAt(mask, x, y)) {
                continue;
            }
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    // At the canvas edge this looks one pixel outside, so pixelAt has to accept
                    // such coordinates.
                    touches = pixelAt(mask, x + dx, y + dy) != 0;
                }
            }
            if (touches) {
                plot(canvas, x, y, ramp.outline);
            }
        }
    }
    stamp(canvas, colours);
}

struct BannerLayout {
    bool framed = false;
    int scale = 0;  // 0: the word does not fit
};

// Finds the largest scale from 1 to 6 that leaves room for a board; the 2 added to each size is
// the rim. Bare text is a fallback taken only while nothing has fitted, so it is always scale 1.
// "HP" on 24 x 16 gives a framed scale 1, needing 19 x 13, although bare text at scale 2 would
// just fit.
BannerLayout layoutFor(std::string_view word, int width, int height) {
    BannerLayout best;
    for (int scale = 1; scale <= 6; ++scale) {
        const int textW = textWidth(word, scale) + 2;
        const int textH = letterRows * scale + 2;
        if (textW + 6 <= width && textH + 4 <= height) {
            best = {true, scale};
        } else if (best.scale == 0 && textW <= width && textH <= height) {
            best = {false, scale};
        }
    }
    return best;
}

struct BannerStyle {
    Material board;
    Material letters;
};

constexpr std::array<BannerStyle, 7> bannerStyles{{
    {Material::Wood, Material::Gold},
    {Material::Red, Material::Gold},
    {Material::Blue, Material::Bone},
    {Material::Steel, Material::Red},
    {Material::Dusk, Material::Cyan},
    {Material::Green, Material::Gold},
    {Material::Violet, Material::Bone},
}};

}  // namespace

// Positions past the end of a set start over: position 7 in the six narrow glyphs gives index 1,
// the '1'. Width is tested first, so a narrow cell gets the narrow set however tall it is.
char glyphForCell(int positionInRun, int cellWidth, int cellHeight) {
    const std::string_view set =
        cellWidth <= 8 ? narrowCellGlyphs : (cellHeight >= 12 ? tallCellGlyphs : wideCellGlyphs);
    return set[static_cast<std::size_t>(positionInRun) % set.size()];
}

// The 2 taken off each side's length leaves room for the rim. A 16 x 16 cell gives both scales 2,
// so the 10 x 14 letter starts at (3, 1). The minimum of 1 keeps paintText from dividing by zero
// in tiny cells.
void drawGlyphCell(Canvas& canvas, char character, const Ramp& ramp) {
    // Wide cells get letters twice as wide as the font: the chunky look of
    // title lettering.
    const int scaleX = std::max(1, (canvas.width - 2) / (letterColumns + 1));
    const int scaleY = std::max(1, (canvas.height - 2) / letterRows);
    const int left = (canvas.width - letterColumns * scaleX) / 2;
    const int top = (canvas.height - letterRows * scaleY) / 2;
    paintText(canvas, std::string_view(&character, 1), left, top, scaleX, scaleY, ramp);
}

// The view returned points into the constant word table, so it stays valid. It is empty when no
// word fits, and then the generator is not used.
std::string_view bannerWord(Rng& rng, int width, int height) {
    struct Candidate {
        std::string_view word;
        int area = 0;  // of the lettering
    };
    std::vector<Candidate> fitting;
    for (const std::string_view word : bannerWords) {
        const BannerLayout layout = layoutFor(word, width, height);
        if (layout.scale > 0) {
            fitting.push_back({word, textWidth(word, layout.scale) * letterRows * layout.scale});
        }
    }
    if (fitting.empty()) {
        return {};
    }
    // One of the words that fill the banner nearly as well as the best, so
    // big banners get big letters.
    const int bestArea = std::max_element(fitting.begin(), fitting.end(), [](const Candidate& a, const Candidate& b) {
                             return a.area < b.area;
                         })->area;
    // Keeps words with at least 70 percent of the best area: with a best of 400, 280 stays and 279
    // goes. The best word itself passes, so the list is not empty when one is picked.
    std::erase_if(fitting, [bestArea](const Candidate& c) { return c.area * 10 < bestArea * 7; });
    return fitting[static_cast<std::size_t>(randomBetween(rng, 0, static_cast<int>(fitting.size()) - 1))].word;
}

void drawBanner(Canvas& canvas, std::string_view word, Rng& rng) {
    const BannerStyle style = bannerStyles[static_cast<std::size_t>(randomBetween(rng, 0, bannerStyles.size() - 1))];
    const BannerLayout layout = layoutFor(word, canvas.width, canvas.height);
    // Drawn even when no board follows, so a banner takes the same two random choices whatever its
    // size or word.
    const bool ribbon = randomChance(rng, 40);
    if (layout.framed || layout.scale == 0) {
        Canvas board = makeCanvas(canvas.width, canvas.height);
        if (ribbon) {
            const int tail = std::max(3, canvas.height / 3);
            fillRect(board, 0, 1, canvas.width, canvas.height - 2, 1);
            // Swallowtail ends.
            fillTriangle(board, 0, 1, tail, canvas.height / 2, 0, canvas.height - 2, 0);
            fillTriangle(board, canvas.width - 1, 1, canvas.width - 1 - tail, canvas.height / 2, canvas.width - 1,
                         canvas.height - 2, 0);
        } else {
            // Two overlapping rectangles leave out the four corner pixels, which rounds the board.
            fillRect(board, 1, 0, canvas.width - 2, canvas.height, 1);
            fillRect(board, 0, 1, canvas.width, canvas.height - 2, 1);
        }
        paintShaded(canvas, board, rampOf(style.board));
        if (!ribbon) {
            // Nails in the corners of a board.
            const Ramp nail = rampOf(Material::Steel);
            for (const int x : {2, canvas.width - 3}) {
                for (const int y : {2, canvas.height - 3}) {
                    plot(canvas, x, y, nail.light);
                }
            }
        }
    }
    // A word that does not fit leaves the board blank.
    if (layout.scale == 0) {
        return;
    }
    const int textW = textWidth(word, layout.scale);
    const int left = (canvas.width - textW) / 2;
    const int top = (canvas.height - letterRows * layout.scale) / 2;
    paintText(canvas, word, left, top, layout.scale, layout.scale, rampOf(style.letters));
}

}  // namespace demo
