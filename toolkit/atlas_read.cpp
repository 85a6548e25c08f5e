/*
 * Turns the text of a JSON-hash atlas into a list of sprite rectangles, collecting complaints
 * instead of throwing them. Text that does not parse or has no frames object ends the read at
 * once. After that each frame goes through frameProblem, which fills it in or names the first
 * thing wrong with it; a bad frame is left out while the others go on. The good ones are then
 * sorted by sprite, which the search for duplicates relies on. A caller must look at the problems
 * first, since the atlas can be partly filled.
 */
#include "toolkit/atlas_read.h"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "toolkit/sprite_file_name.h"

namespace {

using nlohmann::json;

std::optional<int> intMember(const json& object, const char* key) {
    const auto found = object.find(key);
    // A value written 16.0 is a float to nlohmann and counts as missing.
    if (found == object.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    // Read as 64 bits and only then compared, so 3000000000 is refused rather than wrapped by the
    // cast.
    const auto value = found->get<std::int64_t>();
    if (value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

bool isFalseOrAbsent(const json& object, const char* key) {
    const auto found = object.find(key);
    // A flag of another type, such as 1 or null, does not count as false, so its frame is refused.
    return found == object.end() || (found->is_boolean() && !found->get<bool>());
}

// A rectangle's fields as the given names; width and height positive.
bool readRectangle(const json& rectangle, SheetFrame& frame) {
    if (!rectangle.is_object()) {
        return false;
    }
    const auto x = intMember(rectangle, "x");
    const auto y = intMember(rectangle, "y");
    const auto w = intMember(rectangle, "w");
    const auto h = intMember(rectangle, "h");
    if (!x || !y || !w || !h || *x < 0 || *y < 0 || *w <= 0 || *h <= 0) {
        return false;
    }
    frame.x = *x;
    frame.y = *y;
    frame.width = *w;
    frame.height = *h;
    return true;
}

// Untrimmed frames only: the source rectangle, when given, is the whole frame.
bool wholeFrame(const json& entry, const SheetFrame& frame) {
    const auto source = entry.find("spriteSourceSize");
    if (source != entry.end()) {
        // A missing or non-integer member gives an empty optional, which is unequal to any number,
        // so it fails here as a wrong value does. A frame 16 wide and 24 high needs exactly 0, 0,
        // 16, 24.
        if (!source->is_object() || intMember(*source, "x") != 0 || intMember(*source, "y") != 0 ||
            intMember(*source, "w") != frame.width || intMember(*source, "h") != frame.height) {
            return false;
        }
    }
    const auto size = entry.find("sourceSize");
    return size == entry.end() || (size->is_object() && intMember(*size, "w") == frame.width &&
                                   intMember(*size, "h") == frame.height);
}

std::string frameProblem(const std::string& name, const json& entry, AtlasFrame& frame) {
    const std::optional<int> sprite = parseSpriteName(name);
    if (!sprite) {
        return "frame \"" + name + "\" names no sprite (S000, S001, ...)";
    }
    frame.name = name;
    frame.place.sprite = *sprite;
    // value() throws on anything but an object, so the type is tested first. A missing frame
    // member comes back as null, which readRectangle turns down.
    if (!entry.is_object() || !readRectangle(entry.value("frame", json()), frame.place)) {
        return "frame " + name + " has no rectangle (frame: x, y, w, h)";
    }
    if (!isFalseOrAbsent(entry, "rotated")) {
        return "frame " + name + " is rotated; only unrotated frames can be read back";
    }
    if (!isFalseOrAbsent(entry, "trimmed") || !wholeFrame(entry, frame.place)) {
        return "frame " + name + " is trimmed; only whole sprites can be read back";
    }
    return {};
}

}  // namespace

AtlasRead readAtlas(std::string_view text, std::string_view fileLabel) {
    AtlasRead read;
    const std::string label(fileLabel);
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& error) {
        read.problems.push_back(label + ": not valid JSON (at byte " + std::to_string(error.byte) + ")");
        return read;
    }
    const json* frames = root.is_object() && root.contains("frames") ? &root["frames"] : nullptr;
    if (!frames || !frames->is_object()) {
        read.problems.push_back(label + ": no \"frames\" object (a JSON-hash atlas has one)");
        return read;
    }
    const json meta = root.value("meta", json::object());
    if (!meta.is_object() || !meta.contains("image") || !meta["image"].is_string()) {
        read.problems.push_back(label + ": no meta.image naming the sheet's picture");
    } else {
        read.atlas.image = meta["image"].get<std::string>();
    }
    if (meta.is_object() && meta.contains("palette")) {
        read.atlas.palette = intMember(meta, "palette");
        if (!read.atlas.palette) {
            read.problems.push_back(label + ": meta.palette is not a palette number");
        }
    }
    for (const auto& [name, entry] : frames->items()) {
        AtlasFrame frame;
        const std::string problem = frameProblem(name, entry, frame);
        if (!problem.empty()) {
            read.problems.push_back(label + ": " + problem);
        } else {
            read.atlas.frames.push_back(frame);
        }
    }
    std::sort(read.atlas.frames.begin(), read.atlas.frames.end(),
              [](const AtlasFrame& a, const AtlasFrame& b) { return a.place.sprite < b.place.sprite; });
    for (std::size_t i = 1; i < read.atlas.frames.size(); ++i) {
        // Equal sprites are neighbours after the sort, so one look back is enough; three frames of
        // one sprite give two problems.
        if (read.atlas.frames[i].place.sprite == read.atlas.frames[i - 1].place.sprite) {
            read.problems.push_back(label + ": frames " + read.atlas.frames[i - 1].name + " and " +
                                    read.atlas.frames[i].name + " are the same sprite");
        }
    }
    return read;
}
