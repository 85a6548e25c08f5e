/*
 * Builds the JSON tree of an atlas from frames already placed in their sheet. Each frame is
 * written whole, unrotated and untrimmed, with its source size equal to its rectangle, and the
 * ordered JSON type keeps keys as inserted.
 */
#include "formats/atlas_write.h"

#include "dos/rules/mok2_version.h"
#include "formats/sprite_file_name.h"

nlohmann::ordered_json atlasJson(const std::vector<SheetFrame>& frames, AtlasSize size, const AtlasMeta& meta) {
    nlohmann::ordered_json framesJson = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const SheetFrame& f = frames[i];
        // Frames are keyed by name, so a second frame of the same sprite would replace the first.
        nlohmann::ordered_json& frame = framesJson[frameName(f.sprite)];
        frame = {
            {"frame", {{"x", f.x}, {"y", f.y}, {"w", f.width}, {"h", f.height}}},
            {"rotated", false},
            {"trimmed", false},
            {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", f.width}, {"h", f.height}}},
            {"sourceSize", {{"w", f.width}, {"h", f.height}}},
        };
        // spriteNames may be shorter than the frames, or empty.
        if (i < meta.spriteNames.size() && !meta.spriteNames[i].empty()) {
            frame["name"] = meta.spriteNames[i];
        }
    }
    nlohmann::ordered_json info = {
        {"app", std::string(programName)},
        {"version", std::string(mok2Version)},
        {"image", meta.image},
        {"size", {{"w", size.width}, {"h", size.height}}},
        {"scale", "1"},
        {"palette", meta.palette},
    };
    if (meta.transparentIndex) {
        info["transparentIndex"] = *meta.transparentIndex;
    }
    return {{"frames", framesJson}, {"meta", info}};
}
