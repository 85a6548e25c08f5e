#include "formats/atlas_read.h"

#include <algorithm>
#include <climits>
#include <set>

#include <nlohmann/json.hpp>

#include "formats/palette_bank_file.h"
#include "formats/sprite_file_name.h"

namespace {

using nlohmann::json;

// A value longer than this is not quoted in a message.
constexpr std::size_t longestQuotedValue = 24;

// Thrown out of the parser to stop it at the first level too deep.
struct TooDeep {};

// A key given twice, with the path of the object that holds it.
struct RepeatedKey {
    std::string path;   // "frames", "frames.S001.frame", or empty for the root
    std::string key;
};

// What the parser's watch saw while it read: the keys of every open object,
// to find repeated ones, and the key at each depth, to name their place.
struct ParseWatch {
    std::vector<std::set<std::string>> openObjects;
    std::vector<std::string> keyAtDepth = std::vector<std::string>(maxAtlasNesting + 2);
    std::vector<RepeatedKey> repeated;
};

std::string pathTo(const ParseWatch& watch, int depth) {
    std::string path;
    for (int d = 1; d < depth; ++d) {
        const std::string& key = watch.keyAtDepth[std::size_t(d)];
        path += path.empty() || key == "[]" ? key : "." + key;
    }
    return path;
}

// Called by the parser for every event; the depth is the number of
// containers open around the event.
bool watchEvent(ParseWatch& watch, int depth, json::parse_event_t event, const json& parsed) {
    switch (event) {
    case json::parse_event_t::object_start:
    case json::parse_event_t::array_start:
        if (depth >= maxAtlasNesting) {
            throw TooDeep{};
        }
        if (event == json::parse_event_t::object_start) {
            watch.openObjects.emplace_back();
        } else {
            watch.keyAtDepth[std::size_t(depth) + 1] = "[]";
        }
        break;
    case json::parse_event_t::object_end:
        watch.openObjects.pop_back();
        break;
    case json::parse_event_t::key: {
        const auto& key = parsed.get_ref<const std::string&>();
        watch.keyAtDepth[std::size_t(depth)] = key;
        if (!watch.openObjects.back().insert(key).second) {
            watch.repeated.push_back({pathTo(watch, depth), key});
        }
        break;
    }
    default:
        break;
    }
    return true;
}

std::string quoted(const json& value) {
    const std::string text = value.dump();
    return text.size() <= longestQuotedValue ? text : "not a number";
}

// A whole number of at least `least`; else nothing, and `problem` names the
// field, what it is and what it must be.
std::optional<int> wholeNumber(const json& object, const char* key, int least, const std::string& field,
                               std::string& problem) {
    const auto found = object.find(key);
    if (found != object.end() && found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        if (value >= least && value <= INT_MAX) {
            return static_cast<int>(value);
        }
    }
    if (problem.empty()) {
        problem = field + (found == object.end() ? " is missing" : " is " + quoted(*found)) +
                  "; it must be a whole number, " + std::to_string(least) + " or more";
    }
    return std::nullopt;
}

bool isFalseOrAbsent(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() || (found->is_boolean() && !found->get<bool>());
}

// A rectangle's fields; x and y 0 or more, width and height 1 or more.
std::string readRectangle(const json& rectangle, SheetFrame& frame) {
    std::string problem;
    const auto x = wholeNumber(rectangle, "x", 0, "frame.x", problem);
    const auto y = wholeNumber(rectangle, "y", 0, "frame.y", problem);
    const auto w = wholeNumber(rectangle, "w", 1, "frame.w", problem);
    const auto h = wholeNumber(rectangle, "h", 1, "frame.h", problem);
    if (problem.empty()) {
        frame.x = *x;
        frame.y = *y;
        frame.width = *w;
        frame.height = *h;
    }
    return problem;
}

std::string sizeWords(int width, int height) { return std::to_string(width) + " × " + std::to_string(height); }

// A size object's w and h, named as `field`.w and `field`.h.
std::optional<AtlasSize> readSize(const json& size, const std::string& field, std::string& problem) {
    if (!size.is_object()) {
        problem = field + " is " + quoted(size) + "; it must be an object with w and h";
        return std::nullopt;
    }
    const auto w = wholeNumber(size, "w", 1, field + ".w", problem);
    const auto h = wholeNumber(size, "h", 1, field + ".h", problem);
    if (!w || !h) {
        return std::nullopt;
    }
    return AtlasSize{*w, *h};
}

std::string disagreement(const SheetFrame& frame, const char* field, const AtlasSize& size) {
    return "frame is " + sizeWords(frame.width, frame.height) + " but " + field + " is " +
           sizeWords(size.width, size.height) + "; the two must agree";
}

// Untrimmed frames only: the source rectangle, when given, is the whole
// frame at 0, 0, and the source size the frame's. A frame smaller than its
// source is trimmed; any other mismatch is a wrong number and called so.
std::string sourceProblem(const json& entry, const SheetFrame& frame) {
    const std::string trimmed = "is trimmed; only whole sprites can be read back";
    if (!isFalseOrAbsent(entry, "trimmed")) {
        return trimmed;
    }
    std::string problem;
    if (const auto source = entry.find("spriteSourceSize"); source != entry.end()) {
        if (!source->is_object()) {
            return "spriteSourceSize is " + quoted(*source) + "; it must be an object with x, y, w and h";
        }
        const auto x = wholeNumber(*source, "x", 0, "spriteSourceSize.x", problem);
        const auto y = wholeNumber(*source, "y", 0, "spriteSourceSize.y", problem);
        const auto placed = readSize(*source, "spriteSourceSize", problem);
        if (!problem.empty()) {
            return problem;
        }
        if (*x != 0 || *y != 0) {
            return trimmed;
        }
        if (placed->width != frame.width || placed->height != frame.height) {
            return disagreement(frame, "spriteSourceSize", *placed);
        }
    }
    if (const auto size = entry.find("sourceSize"); size != entry.end()) {
        const auto whole = readSize(*size, "sourceSize", problem);
        if (!problem.empty()) {
            return problem;
        }
        if (frame.width > whole->width || frame.height > whole->height) {
            return disagreement(frame, "sourceSize", *whole);
        }
        if (frame.width < whole->width || frame.height < whole->height) {
            return trimmed;
        }
    }
    return {};
}

std::string frameProblem(const std::string& name, const json& entry, AtlasFrame& frame) {
    const std::optional<int> sprite = parseSpriteName(name);
    if (!sprite) {
        return "frame \"" + name + "\" names no sprite (S000, S001, ...)";
    }
    frame.name = name;
    frame.place.sprite = *sprite;
    const auto rectangle = entry.is_object() ? entry.find("frame") : entry.end();
    if (!entry.is_object() || rectangle == entry.end() || !rectangle->is_object()) {
        return "frame " + name + " has no rectangle (frame: x, y, w, h)";
    }
    if (const std::string problem = readRectangle(*rectangle, frame.place); !problem.empty()) {
        return "frame " + name + ": " + problem;
    }
    if (!isFalseOrAbsent(entry, "rotated")) {
        return "frame " + name + " is rotated; only unrotated frames can be read back";
    }
    if (const std::string problem = sourceProblem(entry, frame.place); !problem.empty()) {
        return "frame " + name + (problem.starts_with("is ") ? " " : ": ") + problem;
    }
    return {};
}

void readMeta(const json& meta, AtlasRead& read, const std::string& label) {
    if (!meta.is_object() || !meta.contains("image") || !meta["image"].is_string()) {
        read.problems.push_back(label + ": no meta.image naming the sheet's picture");
    } else {
        read.atlas.image = meta["image"].get<std::string>();
    }
    if (!meta.is_object()) {
        return;
    }
    if (meta.contains("palette")) {
        const json& palette = meta["palette"];
        if (palette.is_number_integer() && palette.get<std::int64_t>() >= 0 &&
            palette.get<std::int64_t>() < paletteCount) {
            read.atlas.palette = palette.get<int>();
        } else {
            read.problems.push_back(label + ": meta.palette is " + quoted(palette) +
                                    "; it must be a palette number, 0 to " + std::to_string(paletteCount - 1));
        }
    }
    if (meta.contains("size")) {
        std::string problem;
        read.atlas.size = readSize(meta["size"], "meta.size", problem);
        if (!problem.empty()) {
            read.problems.push_back(label + ": " + problem);
        }
    }
}

}  // namespace

AtlasRead readAtlas(std::string_view text, std::string_view fileLabel) {
    AtlasRead read;
    const std::string label(fileLabel);
    ParseWatch watch;
    json root;
    try {
        root = json::parse(text, [&watch](int depth, json::parse_event_t event, json& parsed) {
            return watchEvent(watch, depth, event, parsed);
        });
    } catch (const json::parse_error& error) {
        read.problems.push_back(label + ": not valid JSON (at byte " + std::to_string(error.byte) + ")");
        return read;
    } catch (const json::out_of_range&) {
        // The parser's one other refusal: a number beyond a double's range.
        read.problems.push_back(label + ": not valid JSON (a number too large to read)");
        return read;
    } catch (const TooDeep&) {
        read.problems.push_back(label + ": nested more than " + std::to_string(maxAtlasNesting) +
                                " levels deep; an atlas has 4");
        return read;
    }
    for (const RepeatedKey& repeated : watch.repeated) {
        read.problems.push_back(label + ": " +
                                (repeated.path == "frames"
                                     ? "frames " + repeated.key + " and " + repeated.key + " are the same sprite"
                                     : "\"" + repeated.key + "\" is given twice in " +
                                           (repeated.path.empty() ? "the top object" : repeated.path)));
    }
    if (!watch.repeated.empty()) {
        return read;
    }
    const json* frames = root.is_object() && root.contains("frames") ? &root["frames"] : nullptr;
    if (!frames || !frames->is_object()) {
        read.problems.push_back(label + ": no \"frames\" object (a JSON-hash atlas has one)");
        return read;
    }
    readMeta(root.contains("meta") ? root["meta"] : json::object(), read, label);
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
        if (read.atlas.frames[i].place.sprite == read.atlas.frames[i - 1].place.sprite) {
            read.problems.push_back(label + ": frames " + read.atlas.frames[i - 1].name + " and " +
                                    read.atlas.frames[i].name + " are the same sprite");
        }
    }
    return read;
}
