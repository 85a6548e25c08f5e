// Build-time tool: reads a PSF1 console font with a Unicode table (gzip
// compressed) and writes a C++ source holding the 256 glyphs of code page 437,
// each found through the Unicode character that the code stands for.
//
//   make_glyphs FONT.psf.gz OUTPUT.cpp

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// What each code of the code page shows. Codes 1-31 and 127 are the graphic
// characters the card draws for control codes; code 0 is an empty cell like
// the blank. The stand-in is used where the font lacks the character: a
// look-alike it lists instead, or, for the reversed not sign, the not sign
// mirrored. The font lists its arrows for the four solid triangles, which
// would make codes 16, 17, 30 and 31 look like 26, 27, 24 and 25: the
// triangles are drawn here instead.
enum class StandIn { asIs, mirrored, triangleRight, triangleLeft, triangleUp, triangleDown };
struct CodeChar {
    char32_t wanted;
    char32_t standIn = 0;
    StandIn form = StandIn::asIs;
};

constexpr CodeChar cp437Unicode[256] = {
    {0x0020},
    {0x263A},
    {0x263B},
    {0x2665},
    {0x2666},
    {0x2663},
    {0x2660},
    {0x2022},  // 00
    {0x25D8},
    {0x25CB},
    {0x25D9},
    {0x2642},
    {0x2640},
    {0x266A},
    {0x266B},
    {0x263C},  // 08
    {0x25BA, 0, StandIn::triangleRight},
    {0x25C4, 0, StandIn::triangleLeft},
    {0x2195},
    {0x203C},
    {0x00B6},
    {0x00A7},
    {0x25AC},
    {0x21A8},  // 10
    {0x2191},
    {0x2193},
    {0x2192},
    {0x2190},
    {0x221F},
    {0x2194},
    {0x25B2, 0, StandIn::triangleUp},
    {0x25BC, 0, StandIn::triangleDown},  // 18
    {0x0020},
    {0x0021},
    {0x0022},
    {0x0023},
    {0x0024},
    {0x0025},
    {0x0026},
    {0x0027},  // 20
    {0x0028},
    {0x0029},
    {0x002A},
    {0x002B},
    {0x002C},
    {0x002D},
    {0x002E},
    {0x002F},
    {0x0030},
    {0x0031},
    {0x0032},
    {0x0033},
    {0x0034},
    {0x0035},
    {0x0036},
    {0x0037},  // 30
    {0x0038},
    {0x0039},
    {0x003A},
    {0x003B},
    {0x003C},
    {0x003D},
    {0x003E},
    {0x003F},
    {0x0040},
    {0x0041},
    {0x0042},
    {0x0043},
    {0x0044},
    {0x0045},
    {0x0046},
    {0x0047},  // 40
    {0x0048},
    {0x0049},
    {0x004A},
    {0x004B},
    {0x004C},
    {0x004D},
    {0x004E},
    {0x004F},
    {0x0050},
    {0x0051},
    {0x0052},
    {0x0053},
    {0x0054},
    {0x0055},
    {0x0056},
    {0x0057},  // 50
    {0x0058},
    {0x0059},
    {0x005A},
    {0x005B},
    {0x005C},
    {0x005D},
    {0x005E},
    {0x005F},
    {0x0060},
    {0x0061},
    {0x0062},
    {0x0063},
    {0x0064},
    {0x0065},
    {0x0066},
    {0x0067},  // 60
    {0x0068},
    {0x0069},
    {0x006A},
    {0x006B},
    {0x006C},
    {0x006D},
    {0x006E},
    {0x006F},
    {0x0070},
    {0x0071},
    {0x0072},
    {0x0073},
    {0x0074},
    {0x0075},
    {0x0076},
    {0x0077},  // 70
    {0x0078},
    {0x0079},
    {0x007A},
    {0x007B},
    {0x007C},
    {0x007D},
    {0x007E},
    {0x2302},
    {0x00C7},
    {0x00FC},
    {0x00E9},
    {0x00E2},
    {0x00E4},
    {0x00E0},
    {0x00E5},
    {0x00E7},  // 80
    {0x00EA},
    {0x00EB},
    {0x00E8},
    {0x00EF},
    {0x00EE},
    {0x00EC},
    {0x00C4},
    {0x00C5},
    {0x00C9},
    {0x00E6},
    {0x00C6},
    {0x00F4},
    {0x00F6},
    {0x00F2},
    {0x00FB},
    {0x00F9},  // 90
    {0x00FF},
    {0x00D6},
    {0x00DC},
    {0x00A2},
    {0x00A3},
    {0x00A5},
    {0x20A7, 'P'},
    {0x0192},
    {0x00E1},
    {0x00ED},
    {0x00F3},
    {0x00FA},
    {0x00F1},
    {0x00D1},
    {0x00AA},
    {0x00BA},  // A0
    {0x00BF},
    {0x2310, 0x00AC, StandIn::mirrored},
    {0x00AC},
    {0x00BD},
    {0x00BC},
    {0x00A1},
    {0x00AB},
    {0x00BB},
    {0x2591},
    {0x2592},
    {0x2593},
    {0x2502},
    {0x2524},
    {0x2561},
    {0x2562},
    {0x2556},  // B0
    {0x2555},
    {0x2563},
    {0x2551},
    {0x2557},
    {0x255D},
    {0x255C},
    {0x255B},
    {0x2510},
    {0x2514},
    {0x2534},
    {0x252C},
    {0x251C},
    {0x2500},
    {0x253C},
    {0x255E},
    {0x255F},  // C0
    {0x255A},
    {0x2554},
    {0x2569},
    {0x2566},
    {0x2560},
    {0x2550},
    {0x256C},
    {0x2567},
    {0x2568},
    {0x2564},
    {0x2565},
    {0x2559},
    {0x2558},
    {0x2552},
    {0x2553},
    {0x256B},  // D0
    {0x256A},
    {0x2518},
    {0x250C},
    {0x2588},
    {0x2584},
    {0x258C},
    {0x2590},
    {0x2580},
    {0x03B1},
    {0x00DF, 0x03B2},
    {0x0393},
    {0x03C0},
    {0x03A3},
    {0x03C3},
    {0x00B5, 0x03BC},
    {0x03C4},  // E0
    {0x03A6},
    {0x0398},
    {0x03A9, 0x2126},
    {0x03B4},
    {0x221E, 'o'},
    {0x03C6, 0x2205},
    {0x03B5, 0x2208},
    {0x2229, 'n'},
    {0x2261, '='},
    {0x00B1},
    {0x2265},
    {0x2264},
    {0x2320},
    {0x2321},
    {0x00F7},
    {0x2248},  // F0
    {0x00B0},
    {0x2219},
    {0x00B7},
    {0x221A},
    {0x207F},
    {0x00B2},
    {0x25A0},
    {0x00A0},
};

constexpr std::uint8_t psf1Magic0 = 0x36, psf1Magic1 = 0x04;
constexpr std::uint8_t psf1Mode512 = 0x01, psf1ModeHasTable = 0x02, psf1ModeSequences = 0x04;
constexpr std::uint16_t psf1Separator = 0xFFFF, psf1StartSequence = 0xFFFE;
constexpr int psf1HeaderBytes = 4;
constexpr int wantedHeightPx = 8;

// The glyphs use columns 0-6 and leave column 7 as the gap between cells, so
// a mirror image swaps within those seven.
std::uint8_t mirrorRow(std::uint8_t row) {
    unsigned mirrored = 0;
    for (int column = 0; column < 7; ++column) {
        if (row & (0x80u >> column)) {
            mirrored |= 0x80u >> (6 - column);
        }
    }
    return static_cast<std::uint8_t>(mirrored | (row & 1u));
}

// A solid triangle 7 pixels on its long side, in the seven glyph columns and
// the top seven rows.
using GlyphRows = std::uint8_t[wantedHeightPx];
void drawTriangle(StandIn form, GlyphRows& rows) {
    constexpr int side = 7;
    for (int r = 0; r < wantedHeightPx; ++r) {
        rows[r] = 0;
    }
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            // Pointing right: row r is filled from the left for 7 - 2|r - 3| pixels.
            const int across = r < 3 ? 3 - r : r - 3;
            bool filled = false;
            switch (form) {
            case StandIn::triangleRight: filled = c < side - 2 * across; break;
            case StandIn::triangleLeft: filled = side - 1 - c < side - 2 * across; break;
            case StandIn::triangleDown: filled = r < side - 2 * (c < 3 ? 3 - c : c - 3); break;
            case StandIn::triangleUp: filled = side - 1 - r < side - 2 * (c < 3 ? 3 - c : c - 3); break;
            default: break;
            }
            if (filled) {
                rows[r] = static_cast<std::uint8_t>(rows[r] | (0x80u >> c));
            }
        }
    }
}

bool isTriangle(StandIn form) {
    return form == StandIn::triangleRight || form == StandIn::triangleLeft || form == StandIn::triangleUp ||
           form == StandIn::triangleDown;
}

bool readGzip(const char* path, std::vector<std::uint8_t>& bytes) {
    gzFile in = gzopen(path, "rb");
    if (in == nullptr) {
        return false;
    }
    std::uint8_t chunk[4096];
    int got = 0;
    while ((got = gzread(in, chunk, sizeof chunk)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool ok = got == 0;
    gzclose(in);
    return ok;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "make_glyphs: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail("usage: make_glyphs FONT.psf.gz OUTPUT.cpp");
    }
    std::vector<std::uint8_t> font;
    if (!readGzip(argv[1], font)) {
        return fail(std::string("cannot read ") + argv[1]);
    }
    if (font.size() < psf1HeaderBytes || font[0] != psf1Magic0 || font[1] != psf1Magic1) {
        return fail("not a PSF1 font");
    }
    const std::uint8_t mode = font[2];
    const int height = font[3];
    const int count = (mode & psf1Mode512) ? 512 : 256;
    if (height != wantedHeightPx) {
        return fail("the font is not 8 pixels high");
    }
    if ((mode & (psf1ModeHasTable | psf1ModeSequences)) == 0) {
        return fail("the font has no Unicode table");
    }
    const std::size_t tableStart = psf1HeaderBytes + static_cast<std::size_t>(count) * height;
    if (font.size() < tableStart) {
        return fail("the font is cut short");
    }

    // Unicode character -> glyph number; sequences (combining forms) are skipped.
    std::map<char32_t, int> glyphOf;
    std::size_t at = tableStart;
    for (int glyph = 0; glyph < count && at + 1 < font.size(); ++glyph) {
        bool inSequence = false;
        while (at + 1 < font.size()) {
            const auto value = static_cast<std::uint16_t>(font[at] | font[at + 1] << 8);
            at += 2;
            if (value == psf1Separator) {
                break;
            }
            if (value == psf1StartSequence) {
                inSequence = true;
            } else if (!inSequence) {
                glyphOf.emplace(value, glyph);
            }
        }
    }

    std::ofstream out(argv[2]);
    out << "// Made by make_glyphs from " << argv[1] << ": do not edit.\n"
        << "#include \"pc/glyphs.h\"\n\n"
        << "const std::array<Glyph, glyphCount> cp437Glyphs = {{\n";
    for (int code = 0; code < 256; ++code) {
        const CodeChar& shown = cp437Unicode[code];
        GlyphRows rows{};
        int glyph = -1;
        if (isTriangle(shown.form)) {
            drawTriangle(shown.form, rows);
        } else {
            bool mirror = false;
            if (glyphOf.count(shown.wanted) != 0) {
                glyph = glyphOf[shown.wanted];
            } else if (shown.standIn != 0 && glyphOf.count(shown.standIn) != 0) {
                glyph = glyphOf[shown.standIn];
                mirror = shown.form == StandIn::mirrored;
            }
            if (glyph < 0) {
                char text[64];
                std::snprintf(text, sizeof text, "no glyph for code %d (U+%04X)", code,
                              static_cast<unsigned>(shown.wanted));
                return fail(text);
            }
            for (int row = 0; row < height; ++row) {
                const std::uint8_t bits = font[psf1HeaderBytes + static_cast<std::size_t>(glyph) * height + row];
                rows[row] = mirror ? mirrorRow(bits) : bits;
            }
        }
        out << "    {{";
        for (int row = 0; row < height; ++row) {
            char text[8];
            std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(rows[row]));
            out << (row ? ", " : "") << text;
        }
        out << "}},   // " << code << "\n";
    }
    out << "}};\n";
    out.close();
    if (!out) {
        return fail(std::string("cannot write ") + argv[2]);
    }
    return 0;
}
