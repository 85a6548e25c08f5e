#include "toolkit/import/colour_match.h"

#include <cstdio>
#include <map>

namespace {

// A file full of wrong colours gets a line for each of its first few, not
// one for every pixel.
constexpr std::size_t maxColoursReported = 8;

enum class Trouble { notInPalette, ambiguous, transparent, partlyTransparent };

struct TroubleSpot {
    Trouble trouble = Trouble::notInPalette;
    Colour colour;
    int x = 0;           // the first pixel with it, top row first
    int y = 0;
    int pixels = 0;
    std::uint16_t entries = 0;   // bit e set: entry e has the colour
};

// One line per kind of trouble and colour; a transparent pixel is one kind
// whatever colour it hides.
std::uint64_t troubleKey(Trouble trouble, const Colour& colour) {
    if (trouble == Trouble::transparent) {
        return std::uint64_t(trouble) << 32;
    }
    return std::uint64_t(trouble) << 32 | std::uint64_t{colour.red} << 24 |
           std::uint64_t{colour.green} << 16 | std::uint64_t{colour.blue} << 8 | colour.alpha;
}

bool sameColour(const PaletteEntry& entry, const Colour& colour) {
    return entry.red == colour.red && entry.green == colour.green && entry.blue == colour.blue;
}

std::uint16_t entriesWithColour(const PaletteRecord& palette, const Colour& colour) {
    std::uint16_t entries = 0;
    for (int e = 0; e < paletteColourCount; ++e) {
        if (sameColour(palette.entries[e], colour)) {
            entries = static_cast<std::uint16_t>(entries | 1u << e);
        }
    }
    return entries;
}

int firstEntry(std::uint16_t entries) {
    int e = 0;
    while ((entries >> e & 1) == 0) {
        ++e;
    }
    return e;
}

std::string hexColour(const Colour& colour, bool withAlpha) {
    char text[16];
    if (withAlpha) {
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", colour.red, colour.green, colour.blue,
                      colour.alpha);
    } else {
        std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    }
    return text;
}

std::string entryList(std::uint16_t entries) {
    std::vector<int> numbers;
    for (int e = 0; e < paletteColourCount; ++e) {
        if (entries >> e & 1) {
            numbers.push_back(e);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        text += i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

std::string describe(const TroubleSpot& spot, const ColourTarget& target) {
    const std::string palette = "palette " + std::to_string(target.paletteNumber);
    const Colour& colour = spot.colour;
    switch (spot.trouble) {
    case Trouble::notInPalette:
        return "colour " + hexColour(colour, false) + " is not in " + palette;
    case Trouble::partlyTransparent:
        return "colour " + hexColour(colour, true) + " is partly transparent; " + palette +
               " has only opaque colours";
    case Trouble::transparent:
        return "the pixel is transparent; --transparent N says which colour it stands for";
    case Trouble::ambiguous:
        break;
    }
    return "colour " + hexColour(colour, false) + " is entries " + entryList(spot.entries) + " of " +
           palette + " alike, so it cannot say which; a palette of 16 distinct colours, or an "
           "indexed file that kept the palette's order, will do";
}

}  // namespace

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

MatchedColours matchColours(const Picture& picture, const ColourTarget& target,
                            std::string_view fileLabel) {
    const PaletteRecord& palette = *target.palette;
    const bool trustIndices = keepsPaletteOrder(picture, palette);
    MatchedColours matched;
    matched.indices.resize(picture.pixels.size());
    std::map<std::uint64_t, std::size_t> spotOf;
    std::vector<TroubleSpot> spots;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const Colour& colour = picture.pixels[i];
        if (trustIndices && picture.indices[i] < paletteColourCount) {
            // The file's own transparent entries stand for --transparent's
            // index, as in a file of RGBA pixels; without it, they keep theirs.
            const bool transparent = colour.alpha == 0 && target.transparentIndex;
            matched.indices[i] = transparent ? static_cast<std::uint8_t>(*target.transparentIndex) : picture.indices[i];
            continue;
        }
        Trouble trouble = Trouble::notInPalette;
        std::uint16_t entries = 0;
        if (colour.alpha == 0) {
            if (target.transparentIndex) {
                matched.indices[i] = static_cast<std::uint8_t>(*target.transparentIndex);
                continue;
            }
            trouble = Trouble::transparent;
        } else if (colour.alpha != 255) {
            trouble = Trouble::partlyTransparent;
        } else {
            entries = entriesWithColour(palette, colour);
            if (entries != 0 && (entries & (entries - 1)) == 0) {
                matched.indices[i] = static_cast<std::uint8_t>(firstEntry(entries));
                continue;
            }
            trouble = entries == 0 ? Trouble::notInPalette : Trouble::ambiguous;
        }
        const auto [found, isNew] = spotOf.try_emplace(troubleKey(trouble, colour), spots.size());
        if (isNew) {
            spots.push_back({trouble, colour, static_cast<int>(i % std::size_t(picture.width)),
                             static_cast<int>(i / std::size_t(picture.width)), 0, entries});
        }
        ++spots[found->second].pixels;
    }
    for (std::size_t k = 0; k < spots.size() && k < maxColoursReported; ++k) {
        const TroubleSpot& spot = spots[k];
        std::string line = std::string(fileLabel) + ": x " + std::to_string(spot.x) + ", y " +
                           std::to_string(spot.y) + ": " + describe(spot, target);
        if (spot.pixels > 1) {
            line += " (" + std::to_string(spot.pixels) + " pixels in all)";
        }
        matched.problems.push_back(line);
    }
    if (spots.size() > maxColoursReported) {
        matched.problems.push_back(std::string(fileLabel) + ": and " +
                                   std::to_string(spots.size() - maxColoursReported) +
                                   " more colours that do not fit");
    }
    return matched;
}
