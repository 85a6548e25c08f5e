/*
 * Places sprites on a sheet and describes the result as JSON. The layout is made in one pass with
 * a cursor that moves right and drops to a new row when the next sprite does not fit; the atlas
 * then copies its positions and sizes from the finished layout.
 */
#include "toolkit/sheet_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "mok2_version.h"
#include "toolkit/tool_error.h"

SheetLayout layOutSheet(const SpriteCatalogue& catalogue, const std::vector<int>& sprites, int sheetWidth,
                        int padding) {
    SheetLayout layout;
    layout.width = sheetWidth;
    int x = 0;
    int rowTop = 0;
    int rowHeight = 0;
    for (const int sprite : sprites) {
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprite)];
        if (entry.width > sheetWidth) {
            throw UsageError("--width " + std::to_string(sheetWidth) + " is narrower than sprite " +
                             std::to_string(sprite) + " (" + std::to_string(entry.width) + " pixels)");
        }
        // A sprite at x 0 always fits after the check above, so no empty row is made. On a sheet
        // 100 wide with padding 1, a sprite 60 wide leaves x at 61; one 40 wide would end at 101,
        // so it wraps.
        if (x > 0 && x + entry.width > sheetWidth) {
            rowTop += rowHeight + padding;
            x = 0;
            rowHeight = 0;
        }
        layout.frames.push_back(SheetFrame{sprite, x, rowTop, entry.width, entry.height});
        // Padding goes between sprites only: the wrap test leaves it out, so a sprite may end
        // exactly at the sheet's edge.
        x += entry.width + padding;
        rowHeight = std::max<int>(rowHeight, entry.height);
    }
    // No padding follows the last row, and an empty list gives height 0.
    layout.height = rowTop + rowHeight;
    return layout;
}

std::string frameName(int sprite) {
    std::array<char, 8> name{};
    std::snprintf(name.data(), name.size(), "S%03d", sprite);
    return name.data();
}

nlohmann::ordered_json atlasJson(const SheetLayout& layout, const AtlasMeta& meta) {
    nlohmann::ordered_json frames = nlohmann::ordered_json::object();
    for (const SheetFrame& f : layout.frames) {
        // Sprites are placed whole and upright, so the source size equals the frame's. Frames keep
        // the layout's order; a sprite listed twice has one key, holding its last position.
        frames[frameName(f.sprite)] = {
            {"frame", {{"x", f.x}, {"y", f.y}, {"w", f.width}, {"h", f.height}}},
            {"rotated", false},
            {"trimmed", false},
            {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", f.width}, {"h", f.height}}},
            {"sourceSize", {{"w", f.width}, {"h", f.height}}},
        };
    }
    nlohmann::ordered_json info = {
        {"app", "mok2dump"},
        {"version", std::string(mok2Version)},
        {"image", meta.image},
        {"size", {{"w", layout.width}, {"h", layout.height}}},
        {"scale", "1"},
        {"palette", meta.palette},
    };
    if (meta.transparentIndex) {
        info["transparentIndex"] = *meta.transparentIndex;
    }
    return {{"frames", frames}, {"meta", info}};
}
