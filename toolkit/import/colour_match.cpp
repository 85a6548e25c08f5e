#include "toolkit/import/colour_match.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "toolkit/import/colour_difference.h"

namespace {

// A file full of wrong colours gets a line for each of its first few, not
// one for every pixel.
constexpr std::size_t maxColoursReported = 8;

enum class Trouble { notInPalette, transparent, partlyTransparent, numberTooLarge, notIndexed };

struct TroubleSpot {
    Trouble trouble = Trouble::notInPalette;
    Colour colour;
    int x = 0;  // the first pixel with it, top row first
    int y = 0;
    int pixels = 0;
    int number = 0;  // the colour number, for numberTooLarge
};

// One line per kind of trouble and colour; a transparent pixel is one kind
// whatever colour it hides, a colour number one kind whatever its number.
std::uint64_t troubleKey(Trouble trouble, const Colour& colour) {
    if (trouble == Trouble::transparent || trouble == Trouble::numberTooLarge || trouble == Trouble::notIndexed) {
        return std::uint64_t(trouble) << 32;
    }
    return std::uint64_t(trouble) << 32 | std::uint64_t{colour.red} << 24 | std::uint64_t{colour.green} << 16 |
           std::uint64_t{colour.blue} << 8 | colour.alpha;
}

// Alpha is left out: an entry matches by red, green and blue alone.
bool sameColour(const PaletteEntry& entry, const Colour& colour) {
    return entry.red == colour.red && entry.green == colour.green && entry.blue == colour.blue;
}

// The lowest entry in the mask: 0x0024, entries 2 and 5, gives 2. The mask must have a bit set,
// since nothing else ends the loop.
int firstEntry(std::uint16_t entries) {
    int e = 0;
    while ((entries >> e & 1) == 0) {
        ++e;
    }
    return e;
}

// Rounded for reading, not for comparing: 12.34 becomes "12.3". snprintf cuts a longer number to
// fit the buffer instead of writing past it.
std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string describe(const TroubleSpot& spot, const ColourTarget& target) {
    const std::string palette = "palette " + std::to_string(target.paletteNumber);
    const Colour& colour = spot.colour;
    switch (spot.trouble) {
    case Trouble::notInPalette: return "colour " + hexColour(colour) + " is not in " + palette;
    case Trouble::partlyTransparent:
        return "colour " + hexColour(colour, true) + " is partly transparent; " + palette + " has only opaque colours";
    case Trouble::transparent: return "the pixel is transparent; --transparent N says which colour it stands for";
    case Trouble::numberTooLarge:
        return "colour number " + std::to_string(spot.number) + "; --by-index takes only the numbers 0 to 15";
    case Trouble::notIndexed: break;
    }
    return "not an indexed file, so it has no colour numbers for --by-index to take";
}

// The palette's entries as the matching needs them, worked out once a picture.
struct PaletteFacts {
    std::array<Colour, paletteColourCount> colours{};
    std::array<Colour, paletteColourCount> shown{};  // as the game's 6-bit registers show them
    std::array<Lab, paletteColourCount> labs{};
    std::array<LinearRgb, paletteColourCount> linear{};
};

// Linear light is kept beside Lab because the two serve different steps: differences are measured
// in Lab, while the dither's error is a subtraction in linear light.
PaletteFacts factsOf(const PaletteRecord& palette) {
    PaletteFacts facts;
    for (std::size_t e = 0; e < std::size_t(paletteColourCount); ++e) {
        const Colour colour = colourOf(palette.entries[e]);
        facts.colours[e] = colour;
        facts.shown[e] = {shownComponent(colour.red), shownComponent(colour.green), shownComponent(colour.blue), 255};
        facts.linear[e] = linearOf(colour);
        facts.labs[e] = labOf(facts.linear[e]);
    }
    return facts;
}

// The entries of least difference from `lab`, all of them where several tie.
struct Nearest {
    std::uint16_t entries = 0;
    double squared = 0;
};

// One pass with a running minimum: squares of 9, 4, 4 and 25 leave the mask 0x0006, entries 1 and
// 2, with 4 as the square. Squares order the entries as their roots would.
Nearest nearestEntries(const PaletteFacts& palette, const Lab& lab) {
    Nearest nearest;
    for (int e = 0; e < paletteColourCount; ++e) {
        const double squared = squaredDifference(lab, palette.labs[std::size_t(e)]);
        // An empty mask means that no entry has been weighed yet, so the first is taken whatever
        // its difference and the result has at least one bit set.
        if (nearest.entries == 0 || squared < nearest.squared) {
            nearest = {std::uint16_t(1u << e), squared};
        } else if (squared == nearest.squared) {
            // Comparing doubles for equality works for repeated palette colours: the same colour
            // gives the same Lab, and so the same square to the last bit.
            nearest.entries = std::uint16_t(nearest.entries | 1u << e);
        }
    }
    return nearest;
}

// What the matching knows of one colour of the file, found at its first pixel.
struct ColourFacts {
    std::uint16_t exact = 0;  // the entries of this colour, else those the game shows as it
    bool shownOnly = false;   // found only as the game shows it
    Lab lab;
    Nearest nearest;
    bool moved = false;  // counted among the colours moved
};

// Gathers the exact and the as-shown entries in one pass, then falls back on the second set when
// the first is empty. With neither, exact mode leaves lab and nearest at their defaults, so they
// must not be read for such a colour.
ColourFacts factsOf(const PaletteFacts& palette, const Colour& colour, ColourMatch match) {
    ColourFacts facts;
    std::uint16_t shown = 0;
    for (int e = 0; e < paletteColourCount; ++e) {
        const std::size_t at = std::size_t(e);
        if (palette.colours[at].red == colour.red && palette.colours[at].green == colour.green &&
            palette.colours[at].blue == colour.blue) {
            facts.exact = std::uint16_t(facts.exact | 1u << e);
        }
        if (palette.shown[at].red == colour.red && palette.shown[at].green == colour.green &&
            palette.shown[at].blue == colour.blue) {
            shown = std::uint16_t(shown | 1u << e);
        }
    }
    if (facts.exact == 0) {
        facts.exact = shown;
        facts.shownOnly = shown != 0;
    }
    // Only a colour that moves needs its difference from the entries.
    if ((facts.exact == 0 && match != ColourMatch::exact) || facts.shownOnly) {
        // A colour found only as shown is measured in exact mode too, because noteMove reports it
        // as moved and reads both of these.
        facts.lab = labOf(colour);
        facts.nearest = nearestEntries(palette, facts.lab);
    }
    return facts;
}

// Floyd-Steinberg's error, in linear light, for this row and the next; what
// falls outside the picture is dropped.
struct ErrorRows {
    int width = 0;
    std::vector<LinearRgb> thisRow;
    std::vector<LinearRgb> nextRow;

    explicit ErrorRows(int pictureWidth)
        : width(pictureWidth), thisRow(std::size_t(pictureWidth)), nextRow(std::size_t(pictureWidth)) {}

    // To be called once between rows. The errors gathered for the row below become the current
    // ones, and the used row is cleared, or its old errors would be added again.
    void nextLine() {
        thisRow.swap(nextRow);
        nextRow.assign(std::size_t(width), LinearRgb{});
    }

    void add(std::vector<LinearRgb>& row, int x, const LinearRgb& error, double share) {
        if (x < 0 || x >= width) {
            return;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            row[std::size_t(x)][c] += error[c] * share;
        }
    }

    // The shares go to pixels the walk has yet to reach and add up to 16/16. An error of 0.16
    // gives 0.07 to the right, then 0.03, 0.05 and 0.01 below.
    void spread(int x, const LinearRgb& error) {
        add(thisRow, x + 1, error, 7.0 / 16.0);
        add(nextRow, x - 1, error, 3.0 / 16.0);
        add(nextRow, x, error, 5.0 / 16.0);
        add(nextRow, x + 1, error, 1.0 / 16.0);
    }
};

// Alpha is not in the key, which is enough because takeColours asks for facts of opaque pixels
// alone.
std::uint32_t colourKey(const Colour& colour) {
    return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

// One picture's matching: the palette's facts, what is known of each colour
// met so far, and the troubles, moves and far colours found.
struct Matching {
    // Both are references, so the picture and the target must outlive the Matching.
    const Picture& picture;
    const ColourTarget& target;
    PaletteFacts palette;
    std::unordered_map<std::uint32_t, ColourFacts> colours;
    std::uint32_t lastKey = 0;
    ColourFacts* lastFacts = nullptr;
    // From a troubleKey to its place in spots, which itself stays in the order the troubles were
    // met.
    std::map<std::uint64_t, std::size_t> spotOf;
    std::vector<TroubleSpot> spots;
    std::vector<Colour> farColours;
    // The square of the difference in matched.moves.farthest, kept so that the two must be updated
    // together.
    double farthestSquared = 0;
    MatchedColours matched;

    Matching(const Picture& p, const ColourTarget& t) : picture(p), target(t), palette(factsOf(*t.palette)) {
        // Indices start at 0, and a pixel with a trouble keeps that 0; the problem lines are what
        // tell it from a real entry 0.
        matched.indices.resize(picture.pixels.size());
    }

    void note(Trouble trouble, std::size_t i, int number = 0) {
        const Colour& colour = picture.pixels[i];
        // The size before the push is the new spot's place, so the push must follow at once. In a
        // picture 32 wide, pixel 70 is x 6, y 2.
        const auto [found, isNew] = spotOf.try_emplace(troubleKey(trouble, colour), spots.size());
        if (isNew) {
            spots.push_back({trouble, colour, static_cast<int>(i % std::size_t(picture.width)),
                             static_cast<int>(i / std::size_t(picture.width)), 0, number});
        }
        // A new spot starts at 0 pixels, so this counts its first pixel as well as the later ones.
        ++spots[found->second].pixels;
    }

    // Of several entries alike, the one the pixel has now, else the lowest.
    std::uint8_t choose(std::uint16_t entries, std::size_t i) const {
        // With the mask 0x0024, a pixel now at 5 stays 5, and one now at 7 becomes 2. The size
        // test covers an empty or short list of current numbers.
        if (i < target.current.size() && target.current[i] < paletteColourCount &&
            (entries >> target.current[i] & 1) != 0) {
            return target.current[i];
        }
        return static_cast<std::uint8_t>(firstEntry(entries));
    }

    ColourFacts& factsFor(const Colour& colour) {
        // Runs of one colour are the rule in a sprite: the last one found is asked first.
        const std::uint32_t key = colourKey(colour);
        if (lastFacts != nullptr && key == lastKey) {
            return *lastFacts;
        }
        const auto [found, isNew] = colours.try_emplace(key);
        if (isNew) {
            found->second = factsOf(palette, colour, target.options.match);
        }
        lastKey = key;
        lastFacts = &found->second;  // a node's address outlives the map's rehashing
        return found->second;
    }

    // Needs facts whose lab and nearest are filled in. A colour is counted at its first move, but
    // the farthest move is weighed at each call, since a dithered colour can go to a different
    // entry at each pixel.
    void noteMove(ColourFacts& facts, const Colour& colour, std::uint8_t entry) {
        if (!facts.moved) {
            facts.moved = true;
            ++matched.moves.colours;
            // The limit is squared to match: 10 becomes 100. The test takes the nearest entry, not
            // the one given, so dithering does not by itself make a colour far.
            if (facts.nearest.squared > target.options.maxDifference * target.options.maxDifference) {
                farColours.push_back(colour);
            }
        }
        const double squared = squaredDifference(facts.lab, palette.labs[entry]);
        std::optional<ColourMove>& farthest = matched.moves.farthest;
        // Strictly greater, so the first of several equal moves stays.
        if (!farthest || squared > farthestSquared) {
            farthestSquared = squared;
            farthest = ColourMove{Colour{colour.red, colour.green, colour.blue, 255}, entry, palette.colours[entry],
                                  deltaE(facts.lab, palette.labs[entry])};
        }
    }

    // A transparent pixel: --transparent's index, or a trouble.
    void takeTransparent(std::size_t i) {
        if (target.transparentIndex) {
            matched.indices[i] = static_cast<std::uint8_t>(*target.transparentIndex);
        } else {
            note(Trouble::transparent, i);
        }
    }

    // The file's own number for a pixel, trusted or taken by --by-index.
    void takeNumber(std::size_t i, std::uint8_t number) {
        if (picture.pixels[i].alpha == 0 && target.transparentIndex) {
            // The file's own transparent entries stand for --transparent's
            // index, as in a file of RGBA pixels; without it, they keep theirs.
            matched.indices[i] = static_cast<std::uint8_t>(*target.transparentIndex);
        } else {
            matched.indices[i] = number;
        }
    }

    // A pixel's colour looked up among the palette's, by --match.
    void takeColour(std::size_t i, int x, ErrorRows& errors) {
        const ColourMatch match = target.options.match;
        const Colour& colour = picture.pixels[i];
        if (colour.alpha == 0) {
            takeTransparent(i);
            return;
        }
        if (colour.alpha != 255) {
            note(Trouble::partlyTransparent, i);
            return;
        }
        ColourFacts& facts = factsFor(colour);
        // A palette colour, or one as the game shows it, is that entry in
        // every mode; the dither's error stops at it.
        if (facts.exact != 0) {
            const std::uint8_t entry = choose(facts.exact, i);
            matched.indices[i] = entry;
            if (facts.shownOnly) {
                noteMove(facts, colour, entry);
            }
            return;
        }
        if (match == ColourMatch::exact) {
            note(Trouble::notInPalette, i);
            return;
        }
        std::uint8_t entry = 0;
        if (match == ColourMatch::nearest) {
            entry = choose(facts.nearest.entries, i);
        } else {
            LinearRgb wanted = linearOf(colour);
            const LinearRgb& error = errors.thisRow[std::size_t(x)];
            for (std::size_t c = 0; c < 3; ++c) {
                wanted[c] = std::min(1.0, std::max(0.0, wanted[c] + error[c]));
            }
            entry = choose(nearestEntries(palette, labOf(wanted)).entries, i);
            const LinearRgb& given = palette.linear[entry];
            errors.spread(x, {wanted[0] - given[0], wanted[1] - given[1], wanted[2] - given[2]});
        }
        matched.indices[i] = entry;
        noteMove(facts, colour, entry);
    }

    // Every pixel: by its number where the file's numbers are trusted (or
    // --by-index takes them), else by its colour. A number past the game's
    // 16 (an editor's palette grown, or padded to 256) stands for its entry's
    // colour, unless --by-index asked for numbers only.
    void takePixels(bool trustNumbers) {
        ErrorRows errors(picture.width);
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            const int x = static_cast<int>(i % std::size_t(picture.width));
            if (x == 0 && i != 0) {
                errors.nextLine();
            }
            if (trustNumbers) {
                const std::uint8_t number = picture.indices[i];
                if (number < paletteColourCount) {
                    takeNumber(i, number);
                    continue;
                }
                if (target.options.byIndex) {
                    note(Trouble::numberTooLarge, i, number);
                    continue;
                }
            }
            takeColour(i, x, errors);
        }
    }

    void listTroubles(std::string_view fileLabel) {
        for (std::size_t k = 0; k < spots.size() && k < maxColoursReported; ++k) {
            const TroubleSpot& spot = spots[k];
            std::string line = std::string(fileLabel);
            if (spot.trouble != Trouble::notIndexed) {
                line += ": x " + std::to_string(spot.x) + ", y " + std::to_string(spot.y);
            }
            line += ": " + describe(spot, target);
            if (spot.pixels > 1) {
                line += " (" + std::to_string(spot.pixels) + " pixels in all)";
            }
            matched.problems.push_back(line);
        }
        if (spots.size() > maxColoursReported) {
            const std::size_t more = spots.size() - maxColoursReported;
            matched.problems.push_back(std::string(fileLabel) + ": and " + std::to_string(more) +
                                       " more colours that do not fit");
            // The closing line counts as one problem itself: 11 spots give 8 lines and "and 3
            // more", with 2 unlisted, and 9 + 2 is 11 again.
            matched.unlistedProblems = more - 1;
        }
    }

    void warnOfFarColours(std::string_view fileLabel) {
        if (farColours.empty()) {
            return;
        }
        std::string line = std::string(fileLabel) + ": warning: " + std::to_string(farColours.size()) +
                           (farColours.size() == 1 ? " colour is" : " colours are") + " farther than ΔE " +
                           oneDecimal(target.options.maxDifference) + " from every entry of palette " +
                           std::to_string(target.paletteNumber) + ": ";
        for (std::size_t k = 0; k < farColours.size() && k < maxColoursReported; ++k) {
            // at finds each of them, because noteMove is given colours that factsFor has already
            // stored.
            const ColourFacts& facts = colours.at(colourKey(farColours[k]));
            line += (k == 0 ? "" : ", ") + hexColour(farColours[k]) + " (ΔE " +
                    oneDecimal(std::sqrt(facts.nearest.squared)) + " from entry " +
                    std::to_string(firstEntry(facts.nearest.entries)) + ")";
        }
        if (farColours.size() > maxColoursReported) {
            line += ", and " + std::to_string(farColours.size() - maxColoursReported) + " more";
        }
        matched.warning = line;
    }
};

}  // namespace

std::string movesText(const ColourMoves& moves) {
    if (moves.colours == 0 || !moves.farthest) {
        return {};
    }
    const ColourMove& farthest = *moves.farthest;
    return std::to_string(moves.colours) + (moves.colours == 1 ? " colour" : " colours") + " moved, the farthest " +
           hexColour(farthest.from) + " → entry " + std::to_string(farthest.entry) + " " + hexColour(farthest.to) +
           ", ΔE " + oneDecimal(farthest.deltaE);
}

// Extra colours after the first 16 do not matter, but a shorter palette or a picture without
// indices fails.
bool keepsPaletteOrder(const Picture& picture, const PaletteRecord& palette) {
    if (picture.indices.empty() || picture.fileColours.size() < paletteColourCount) {
        return false;
    }
    for (int e = 0; e < paletteColourCount; ++e) {
        if (!sameColour(palette.entries[e], picture.fileColours[e])) {
            return false;
        }
    }
    return true;
}

MatchedColours matchColours(const Picture& picture, const ColourTarget& target, std::string_view fileLabel) {
    Matching matching(picture, target);
    const bool indexed = !picture.indices.empty();
    if (target.options.byIndex && !indexed) {
        matching.spots.push_back(
            TroubleSpot{.trouble = Trouble::notIndexed, .colour = {}, .x = 0, .y = 0, .pixels = 0, .number = 0});
    } else {
        matching.takePixels(target.options.byIndex || keepsPaletteOrder(picture, *target.palette));
    }
    matching.listTroubles(fileLabel);
    matching.warnOfFarColours(fileLabel);
    MatchedColours& matched = matching.matched;
    const bool onlyColours = !matching.spots.empty() &&
                             std::all_of(matching.spots.begin(), matching.spots.end(),
                                         [](const TroubleSpot& spot) { return spot.trouble == Trouble::notInPalette; });
    if (onlyColours && target.options.match == ColourMatch::exact) {
        matched.nearestWouldTake = true;
        matched.byIndexWouldTake = indexed && picture.fileColours.size() == std::size_t(paletteColourCount) &&
                                   std::all_of(picture.indices.begin(), picture.indices.end(),
                                               [](std::uint8_t number) { return number < paletteColourCount; });
    }
    return std::move(matched);
}
