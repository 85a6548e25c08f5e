/*
 * Compares two states of the sprite data and of the palettes, and words the result for a listing.
 * spriteDifferences and paletteDifferences return just the items that differ, in index order, and
 * their results fit the two lists of a GameDifference. differenceSummary turns that, with the two
 * data lengths, into one phrase. No state is kept between calls.
 */
#include "toolkit/game_files/game_diff.h"

#include <algorithm>
#include <cstdio>

#include "formats/game/sprite_data_file.h"
#include "pc/planar.h"

namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::vector<SpriteDifference> spriteDifferences(const SpriteCatalogue& catalogue, std::span<const std::uint8_t> was,
                                                std::span<const std::uint8_t> now) {
    std::vector<SpriteDifference> found;
    for (int sprite = 0; sprite < spriteCount; ++sprite) {
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprite)];
        // Both blocks are cut with the same offset and length from the one catalogue, so they
        // compare position for position even when the two data files differ in length.
        const std::vector<std::uint8_t> blockWas = spriteBlockFromData(was, entry.offset, spriteByteCount(entry));
        const std::vector<std::uint8_t> blockNow = spriteBlockFromData(now, entry.offset, spriteByteCount(entry));
        // Most sprites are the same byte for byte: no need to decode them.
        if (blockWas == blockNow) {
            continue;
        }
        const std::vector<std::uint8_t> pixelsWas = decodeSpriteBlock(blockWas, entry.width, entry.height);
        const std::vector<std::uint8_t> pixelsNow = decodeSpriteBlock(blockNow, entry.width, entry.height);
        SpriteDifference difference{sprite};
        // The rectangle starts inside out, so the first differing pixel sets all four edges: in a
        // sprite 16 wide, a difference at x = 5 makes left min(16, 5) = 5 and right max(-1, 5) =
        // 5.
        int left = entry.width;
        int top = entry.height;
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < entry.height; ++y) {
            for (int x = 0; x < entry.width; ++x) {
                const std::size_t at =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(entry.width) + static_cast<std::size_t>(x);
                if (pixelsWas[at] != pixelsNow[at]) {
                    ++difference.pixels;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        difference.x = left;
        difference.y = top;
        // Both edges lie inside the rectangle, hence the + 1: differences at columns 3 and 7 give
        // 7 - 3 + 1 = 5.
        difference.width = right - left + 1;
        difference.height = bottom - top + 1;
        found.push_back(difference);
    }
    return found;
}

std::vector<PaletteDifference> paletteDifferences(const PaletteBank& was, const PaletteBank& now) {
    std::vector<PaletteDifference> found;
    for (int palette = 0; palette < paletteCount; ++palette) {
        for (int entry = 0; entry < paletteColourCount; ++entry) {
            const PaletteEntry& a = was[static_cast<std::size_t>(palette)].entries[static_cast<std::size_t>(entry)];
            const PaletteEntry& b = now[static_cast<std::size_t>(palette)].entries[static_cast<std::size_t>(entry)];
            // The two flags are kept apart so that a change to the reserved byte alone is still
            // found, without being counted as a change of colour.
            const bool colour = a.blue != b.blue || a.green != b.green || a.red != b.red;
            const bool reserved = a.reserved != b.reserved;
            if (colour || reserved) {
                found.push_back({palette, entry, a, b, colour, reserved});
            }
        }
    }
    return found;
}

std::string hexColour(const PaletteEntry& entry) { return hexColour(colourOf(entry)); }

std::string differenceSummary(const GameDifference& difference) {
    std::vector<std::string> parts;
    if (!difference.sprites.empty()) {
        std::size_t pixels = 0;
        for (const SpriteDifference& sprite : difference.sprites) {
            pixels += static_cast<std::size_t>(sprite.pixels);
        }
        parts.push_back(counted(difference.sprites.size(), "sprite", "sprites") + " (" +
                        counted(pixels, "pixel", "pixels") + ")");
    }
    // An entry whose colour and reserved byte both differ is counted here and again below, so the
    // two numbers can add up to more than the list's length.
    const auto colours = std::count_if(difference.palettes.begin(), difference.palettes.end(),
                                       [](const PaletteDifference& d) { return d.colourDiffers; });
    const auto reserved = std::count_if(difference.palettes.begin(), difference.palettes.end(),
                                        [](const PaletteDifference& d) { return d.reservedDiffers; });
    if (colours > 0) {
        parts.push_back(counted(static_cast<std::size_t>(colours), "palette colour", "palette colours"));
    }
    if (reserved > 0) {
        parts.push_back(counted(static_cast<std::size_t>(reserved), "reserved byte", "reserved bytes"));
    }
    if (difference.dataBytesWas != difference.dataBytesNow) {
        parts.push_back("the sprite data's length");
    }
    if (parts.empty()) {
        return "nothing";
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part is joined with "and", the ones between with commas: two parts read "a and
        // b", three read "a, b and c". A single part has i == 0 and gets no joiner.
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return text;
}
