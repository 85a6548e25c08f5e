/*
 * Builds test inputs that depend on nothing but a size and a seed, so that digests of their packed
 * form can be kept. A small generator drives painters that fill a picture of colour numbers, which
 * is then turned into planar bytes and appended until the wanted size is reached; mixed data
 * strings such parts together with noise, text and table records. The order of random draws is
 * part of the result: adding, dropping or moving one changes the bytes that follow. Builders that
 * append whole pieces overshoot and are cut to size at the end.
 */
#include "diet/sample_data.h"

#include "pc/planar.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace diet::testing {
namespace {

// splitmix64: small, fast and the same on every platform.
struct Random {
    std::uint64_t state = 0;
    // The state moves on by an odd constant, so it passes through all 64-bit values before
    // repeating and a seed of 0 works like another. The mixed value's upper 32 bits are returned.
    std::uint32_t next() {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // The bound must be positive, as it divides. A call uses up one draw even where the bound is
    // 1.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint32_t>(bound)); }
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // one colour 0..15 per pixel
    // Rows lie one after another, so pixel (x, y) is at y * width + x. Nothing checks the range:
    // pixels must already hold width * height entries.
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A left-right symmetric figure: a blob of random row extents, shaded in
// three tones lit from the top left, outlined, with a pair of eyes.
void drawFigure(Picture& picture, Random& random) {
    const int centre = picture.width / 2;
    // Gives a dark tone of 1 to 7, a light one of 9 to 14, and 15. Braces evaluate their elements
    // from left to right, which fixes the order of the two draws.
    const std::array<std::uint8_t, 3> tones{static_cast<std::uint8_t>(1 + random.below(7)),
                                            static_cast<std::uint8_t>(9 + random.below(6)), 15};
    const auto outline = static_cast<std::uint8_t>(random.below(2) ? 8 : 0);
    std::vector<int> extent(static_cast<std::size_t>(picture.height));
    int reach = 1 + random.below(std::max(1, centre / 2));
    for (int y = 0; y < picture.height; ++y) {
        // The half width changes by -1, 0 or 1 from row to row. The cap of centre - 1 keeps the
        // outer columns free: at width 16 the figure spans at most columns 1 to 14. The cap must
        // not fall below 1, so the width has to be at least 4.
        reach = std::clamp(reach + random.below(3) - 1, 1, centre - 1);
        extent[static_cast<std::size_t>(y)] = reach;
    }
    // The first and last rows stay in the background colour.
    for (int y = 1; y + 1 < picture.height; ++y) {
        const int e = extent[static_cast<std::size_t>(y)];
        for (int dx = 0; dx < e; ++dx) {
            // The third nearest the centre line gets 2, the next 1, the outer 0, and rows in the
            // lower third lose one step. With e = 9, dx = 1 and height 30, row 10 gives 2 and row
            // 21 gives 1. The outer third can reach -1, hence the max below.
            const int light = (dx * 3 < e ? 2 : dx * 3 < 2 * e ? 1 : 0) - (y * 3 > 2 * picture.height);
            const std::uint8_t colour = dx + 1 == e ? outline : tones[static_cast<std::size_t>(std::max(0, light))];
            picture.at(centre - 1 - dx, y) = colour;
            picture.at(centre + dx, y) = colour;
        }
    }
    const int eyeRow = picture.height / 4 + 1;
    // The eyes sit at dx = 1 on either side. With an extent over 2 the outline is at dx = 2 or
    // further out, so they do not overwrite it.
    if (extent[static_cast<std::size_t>(eyeRow)] > 2) {
        picture.at(centre - 2, eyeRow) = 4;
        picture.at(centre + 1, eyeRow) = 4;
    }
}

// A repeating tile: bricks or a checker in two colours with some speckle.
void drawTile(Picture& picture, Random& random) {
    const auto a = static_cast<std::uint8_t>(random.below(16));
    const auto b = static_cast<std::uint8_t>(random.below(16));
    const bool bricks = random.below(2) != 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Bricks have mortar in every fourth row and every eighth column, shifted by four in
            // alternate courses: row 1 has it at x = 0 and 8, row 5 at x = 4 and 12. The checker
            // uses squares of 4 by 4 pixels.
            const bool mortar = bricks ? (y % 4 == 0 || (x + (y / 4 % 2) * 4) % 8 == 0) : ((x / 4 + y / 4) % 2 == 0);
            picture.at(x, y) = mortar ? a : b;
            // About one pixel in 61 takes a random colour, which breaks up the long repeats a
            // perfect tile would give.
            if (random.below(61) == 0) {
                picture.at(x, y) = static_cast<std::uint8_t>(random.below(16));
            }
        }
    }
}

// The next frame of an animation: the lower third of the figure steps one
// pixel aside, row by row, as walking legs do.
Picture nextFrame(const Picture& previous, Random& random) {
    Picture frame = previous;
    const int step = random.below(2) ? 1 : -1;
    for (int y = frame.height * 2 / 3; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            // Reading from the previous frame keeps a shifted pixel from being picked up again by
            // its neighbour. The clamp repeats the edge pixel: with step 1, x = 0 reads column 0
            // instead of -1.
            const int from = std::clamp(x - step, 0, frame.width - 1);
            frame.at(x, y) = previous.pixels[static_cast<std::size_t>(y * frame.width + from)];
        }
    }
    return frame;
}

// byteCount is the size that out has afterwards, counting what it already holds, not the number of
// bytes to add. The last word is cut where it passes that size.
void appendText(std::vector<std::uint8_t>& out, std::size_t byteCount, Random& random) {
    constexpr std::array<std::string_view, 16> words{
        "the ",   "sprite ", "of ", "a ",     "dragon ", "palette ", "colour ", "and ",
        "plane ", "tile ",   "is ", "drawn ", "with ",   "outline ", "shade ",  "Mokkalith\r\n"};
    while (out.size() < byteCount) {
        const std::string_view word = words[static_cast<std::size_t>(random.below(16))];
        out.insert(out.end(), word.begin(), word.end());
    }
    out.resize(byteCount);
}

// 16-byte records of a game table: a running number, a small kind, a few
// values, and padding.
void appendTable(std::vector<std::uint8_t>& out, std::size_t byteCount, Random& random) {
    // As with the text, byteCount is the final size of out. Numbering restarts at 0 on each call;
    // a 64 KiB part holds 4096 records, so the number fits its two bytes.
    for (unsigned number = 0; out.size() < byteCount; ++number) {
        const unsigned kind = static_cast<unsigned>(random.below(8));
        const unsigned value = static_cast<unsigned>(random.below(100));
        const std::array<std::uint8_t, 16> record{static_cast<std::uint8_t>(number & 0xFF),
                                                  static_cast<std::uint8_t>(number >> 8),
                                                  static_cast<std::uint8_t>(kind),
                                                  0,
                                                  0,
                                                  0,
                                                  0,
                                                  0,
                                                  static_cast<std::uint8_t>(value),
                                                  0,
                                                  0xFF,
                                                  0xFF,
                                                  0,
                                                  0,
                                                  0,
                                                  0};
        out.insert(out.end(), record.begin(), record.end());
    }
    out.resize(byteCount);
}

}  // namespace

std::vector<std::uint8_t> spriteLikeData(std::size_t byteCount, std::uint32_t seed) {
    Random random{seed};
    std::vector<std::uint8_t> out;
    out.reserve(byteCount + 8192);
    Picture previous;
    while (out.size() < byteCount) {
        Picture picture;
        // The first picture has no predecessor and makes no draw here. After that, two in three
        // are a shifted copy of the last one, so long stretches recur about one block back.
        if (!previous.pixels.empty() && random.below(3) != 0) {
            picture = nextFrame(previous, random);
        } else {
            // Widths are 8 to 64 in steps of 8, so a row of one plane is a whole number of bytes.
            // Heights are 5 to 60, which leaves room for the figure's eye row.
            picture.width = 8 * (1 + random.below(8));
            picture.height = 5 + random.below(56);
            picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 0);
            if (picture.width >= 16 && random.below(4) != 0) {
                drawFigure(picture, random);
            } else {
                drawTile(picture, random);
            }
        }
        const std::vector<std::uint8_t> block = encodeSpriteBlock(picture.pixels, picture.width, picture.height);
        out.insert(out.end(), block.begin(), block.end());
        previous = picture;
    }
    // The last block is cut mid-picture if need be, so a shorter request with the same seed gives
    // a prefix of a longer one.
    out.resize(byteCount);
    return out;
}

std::vector<std::uint8_t> randomBytes(std::size_t byteCount, std::uint32_t seed) {
    Random random{seed};
    std::vector<std::uint8_t> out(byteCount);
    for (std::uint8_t& byte : out) {
        byte = static_cast<std::uint8_t>(random.next());
    }
    return out;
}

std::vector<std::uint8_t> twoSymbolBytes(std::size_t byteCount, std::uint32_t seed) {
    Random random{seed};
    std::vector<std::uint8_t> out(byteCount);
    for (std::uint8_t& byte : out) {
        byte = static_cast<std::uint8_t>('a' + (random.next() & 1));
    }
    return out;
}

std::vector<std::uint8_t> sparseBytes(std::size_t byteCount, std::uint32_t seed) {
    Random random{seed};
    std::vector<std::uint8_t> out(byteCount, 0);
    // Positions 7, 15, 23 and so on are set, and a drawn byte can itself be zero. Under 8 bytes
    // the result is plain zeros.
    for (std::size_t at = 7; at < byteCount; at += 8) {
        out[at] = static_cast<std::uint8_t>(random.next());
    }
    return out;
}

std::vector<std::uint8_t> mixedData(std::size_t byteCount, std::uint32_t seed) {
    constexpr std::size_t partBytes = std::size_t{64} << 10;
    Random random{seed};
    std::vector<std::uint8_t> out;
    out.reserve(byteCount + partBytes);
    for (std::size_t part = 0; out.size() < byteCount; ++part) {
        const std::size_t end = out.size() + partBytes;
        // Noise and sprite parts get their own seed. Neighbouring values of seed start 977 apart,
        // so their parts share no seed below 977 parts, and 4 MB has 64.
        const auto partSeed = static_cast<std::uint32_t>(seed * 977 + part);
        // Of sixteen parts, 5 is noise, 9 text, 13 a table and the rest sprites. Inputs up to 320
        // KiB are therefore sprite-like throughout.
        switch (part % 16) {
        case 5: {
            const std::vector<std::uint8_t> noise = randomBytes(partBytes, partSeed);
            out.insert(out.end(), noise.begin(), noise.end());
            break;
        }
        case 9: appendText(out, end, random); break;
        case 13: appendTable(out, end, random); break;
        default: {
            const std::vector<std::uint8_t> sprites = spriteLikeData(partBytes, partSeed);
            out.insert(out.end(), sprites.begin(), sprites.end());
            break;
        }
        }
    }
    out.resize(byteCount);
    return out;
}

std::vector<Token> everyCodePathTokens() {
    std::vector<Token> tokens;
    // A match can reach back 8192 bytes, so more literals than that must come first. The odd
    // factor 167 runs through all 256 values in 256 steps, and the second term shifts each
    // following block by 13.
    for (unsigned i = 0; i < 8200; ++i) {
        tokens.push_back(literalToken(static_cast<std::uint8_t>((i * 167 + (i >> 8) * 13) & 0xFF)));
    }
    // Pairs of length and distance. No length is greater than its distance, so the strict reader
    // takes them too.
    constexpr std::array<std::array<std::size_t, 2>, 16> matches{{{2, 2},
                                                                  {2, 256},
                                                                  {2, 257},
                                                                  {2, 2304},
                                                                  {3, 3},
                                                                  {4, 512},
                                                                  {5, 513},
                                                                  {6, 1024},
                                                                  {7, 1025},
                                                                  {8, 2048},
                                                                  {9, 2049},
                                                                  {16, 4096},
                                                                  {17, 4097},
                                                                  {272, 8192},
                                                                  {18, 600},
                                                                  {271, 5000}}};
    for (const auto& [length, distance] : matches) {
        tokens.push_back(matchToken(length, distance));
        tokens.push_back(literalToken(0x5A));
    }
    return tokens;
}

}  // namespace diet::testing
