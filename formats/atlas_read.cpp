/*
 * Turns the JSON text of a sprite atlas into an AtlasRead: the frames it could read and a line for
 * each problem. readAtlas first searches the raw text for repeated keys and excess depth, then
 * parses it, and framesPlace decides which layout it has. Each frame entry then passes through
 * frameProblem, which uses readRectangle for its place in the sheet and readSource for its place
 * in the untrimmed picture. The helpers return their complaint as text, an empty string meaning
 * success, so one run can report faults in several frames. Callers must look at `problems` before
 * relying on the atlas, as it may be partly filled.
 */
#include "formats/atlas_read.h"

#include <algorithm>
#include <climits>
#include <set>

#include <nlohmann/json.hpp>

#include "formats/game/message_text.h"
#include "formats/game/palette_bank_file.h"
#include "formats/json_outline.h"
#include "formats/sprite_file_name.h"
#include "formats/tileset_json.h"

namespace {

using nlohmann::json;

// A value longer than this is not quoted in a message.
constexpr std::size_t longestQuotedValue = 24;

// dump() gives the value as JSON text, so a string keeps its quotation marks, which count towards
// the limit, and its control characters come out as escapes.
std::string quoted(const json& value) {
    const std::string text = value.dump();
    return text.size() <= longestQuotedValue ? text : "not a number";
}

// A whole number of at least `least`; else nothing, and `problem` names the
// field, what it is and what it must be.
std::optional<int> wholeNumber(const json& object, const char* key, int least, const std::string& field,
                               std::string& problem) {
    // find gives end() for a missing key, which the message below tells apart from a value of the
    // wrong kind.
    const auto found = object.find(key);
    // Only numbers written as integers pass: 64 does, while 64.0 and "64" are refused.
    if (found != object.end() && found->is_number_integer()) {
        // An unsigned number above the signed 64-bit range turns negative here, and so falls below
        // the 0 or 1 that callers give as `least`.
        const auto value = found->get<std::int64_t>();
        if (value >= least && value <= INT_MAX) {
            return static_cast<int>(value);
        }
    }
    // Only the first complaint is kept, so a caller can read several fields with one `problem` and
    // test it once afterwards. The string must start out empty.
    if (problem.empty()) {
        problem = field + (found == object.end() ? " is missing" : " is " + quoted(*found)) +
                  "; it must be a whole number, " + std::to_string(least) + " or more";
    }
    return std::nullopt;
}

// Where a form keeps a frame's rectangle: texture packers nest it as
// frame {x, y, w, h}; spritesmith puts x, y, width and height on the frame.
struct FrameForm {
    const char* rectangle;  // the key of the rectangle's object, or nullptr for the frame itself
    const char* width;
    const char* height;
    const char* nameKey;  // what names each frame of an array
};
constexpr FrameForm textureFrames{"frame", "w", "h", "filename"};
constexpr FrameForm smithFrames{nullptr, "width", "height", "name"};

// A rectangle's fields; x and y 0 or more, width and height 1 or more.
std::string readRectangle(const json& rectangle, const FrameForm& form, SheetFrame& frame) {
    // Messages name a field by its path in the file: "frame.w" for a texture packer, plain "width"
    // for spritesmith.
    const std::string prefix = form.rectangle ? std::string(form.rectangle) + "." : std::string();
    std::string problem;
    const auto x = wholeNumber(rectangle, "x", 0, prefix + "x", problem);
    const auto y = wholeNumber(rectangle, "y", 0, prefix + "y", problem);
    const auto w = wholeNumber(rectangle, form.width, 1, prefix + form.width, problem);
    const auto h = wholeNumber(rectangle, form.height, 1, prefix + form.height, problem);
    // An empty `problem` means that all four reads gave a value, so they can be dereferenced;
    // otherwise `frame` is left as it was.
    if (problem.empty()) {
        frame.x = *x;
        frame.y = *y;
        frame.width = *w;
        frame.height = *h;
    }
    return problem;
}

// A size object's w and h, named as `field`.w and `field`.h.
std::optional<AtlasSize> readSize(const json& size, const std::string& field, std::string& problem) {
    if (!size.is_object()) {
        problem = field + " is " + quoted(size) + "; it must be an object with w and h";
        return std::nullopt;
    }
    const auto w = wholeNumber(size, "w", 1, field + ".w", problem);
    const auto h = wholeNumber(size, "h", 1, field + ".h", problem);
    // Tests the two values and not `problem`, which may already hold a complaint about an earlier
    // field: readSource passes the string it used for x and y.
    if (!w || !h) {
        return std::nullopt;
    }
    return AtlasSize{*w, *h};
}

std::string disagreement(int width, int height, const char* field, const AtlasSize& size) {
    return "frame is " + sizeText(width, height) + " but " + field + " is " + sizeText(size.width, size.height) +
           "; the two must agree";
}

std::string notTrueOrFalse(const char* key, const json& value) {
    return std::string(key) + " is " + quoted(value) + "; it must be true or false";
}

// Where the frame's rectangle (width x height, unrotated) sits in its whole
// picture: spriteSourceSize places it, sourceSize is the picture's size.
// Without either the frame is the whole picture.
std::string readSource(const json& entry, int width, int height, AtlasFrame& frame) {
    // The default for a frame with neither key: it is its own whole picture, at offset 0, 0.
    frame.source = {width, height};
    std::string problem;
    const auto placed = entry.find("spriteSourceSize");
    if (placed != entry.end()) {
        if (!placed->is_object()) {
            return "spriteSourceSize is " + quoted(*placed) + "; it must be an object with x, y, w and h";
        }
        const auto x = wholeNumber(*placed, "x", 0, "spriteSourceSize.x", problem);
        const auto y = wholeNumber(*placed, "y", 0, "spriteSourceSize.y", problem);
        const auto size = readSize(*placed, "spriteSourceSize", problem);
        // One test covers x, y, w and h, as all four reads share `problem`. Past it, `size` is
        // sure to hold a value.
        if (!problem.empty()) {
            return problem;
        }
        // Both sizes are of the upright picture, since frameProblem passes width and height as
        // they were before its swap for rotation.
        if (size->width != width || size->height != height) {
            return disagreement(width, height, "spriteSourceSize", *size);
        }
        frame.sourceX = *x;
        frame.sourceY = *y;
    }
    const auto whole = entry.find("sourceSize");
    if (whole != entry.end()) {
        const auto size = readSize(*whole, "sourceSize", problem);
        if (!problem.empty()) {
            return problem;
        }
        frame.source = *size;
    } else if (frame.sourceX != 0 || frame.sourceY != 0) {
        // Without sourceSize, `source` is still the frame's own size, so an offset above 0 could
        // never fit. Caught here, the message can name the missing key and not a sourceSize that
        // the file doesn't have.
        return "spriteSourceSize places the frame at " + std::to_string(frame.sourceX) + ", " +
               std::to_string(frame.sourceY) + " but there is no sourceSize to give the whole picture's size";
    }
    // The sums are made in 64 bits because an offset and a width may each be as large as INT_MAX.
    // A frame 28 wide at x 4 just fits a picture 32 wide (4 + 28 = 32); at x 5 it reaches 33 and
    // is refused.
    if (std::int64_t{frame.sourceX} + width > frame.source.width ||
        std::int64_t{frame.sourceY} + height > frame.source.height) {
        return "frame is " + sizeText(width, height) + " at " + std::to_string(frame.sourceX) + ", " +
               std::to_string(frame.sourceY) + " but sourceSize is " +
               sizeText(frame.source.width, frame.source.height) + "; the frame must lie inside it";
    }
    // The flag is checked but not stored: isTrimmed works the answer out from the sizes and the
    // offset.
    const auto trimmed = entry.find("trimmed");
    if (trimmed != entry.end() && !trimmed->is_boolean()) {
        return notTrueOrFalse("trimmed", *trimmed);
    }
    // Either key is enough to pass here; only a frame marked trimmed with neither of them is
    // refused.
    if (trimmed != entry.end() && trimmed->get<bool>() && placed == entry.end() && whole == entry.end()) {
        // The text must go on starting with "is ", because frameProblem looks for that to join it
        // to the frame's name without a colon.
        return "is trimmed but gives no spriteSourceSize and sourceSize to restore it from";
    }
    return {};
}

// Fills `frame` step by step and stops at the first problem, so after a failure it is half filled
// and must be dropped, as readAtlas does. The name comes first because the later messages quote
// it.
std::string frameProblem(const std::string& fileName, const json& entry, const FrameForm& form, AtlasFrame& frame) {
    const std::string name = printable(fileName);
    const std::optional<SpriteStem> sprite = parseFrameName(fileName);
    if (!sprite) {
        return "frame \"" + name + "\" names no sprite (S042, S042P3.png, edit/S042P3.png, ...)";
    }
    frame.name = name;
    frame.place.sprite = sprite->sprite;
    frame.palette = sprite->palette;
    frame.spriteName = sprite->name;
    // Points at the object that holds x and y: the entry itself for spritesmith, or the nested
    // "frame" object, with nullptr when that key is absent.
    const json* rectangle = &entry;
    if (entry.is_object() && form.rectangle) {
        const auto found = entry.find(form.rectangle);
        rectangle = found == entry.end() ? nullptr : &*found;
    }
    // An entry that is no object, a missing rectangle and a rectangle of another type all end in
    // this one message. Everything below may then treat the entry as an object.
    if (!entry.is_object() || !rectangle || !rectangle->is_object()) {
        return "frame " + name + " has no rectangle (" +
               (form.rectangle ? "frame: x, y, w, h" : "x, y, width, height") + ")";
    }
    if (const std::string problem = readRectangle(*rectangle, form, frame.place); !problem.empty()) {
        return "frame " + name + ": " + problem;
    }
    if (const auto rotated = entry.find("rotated"); rotated != entry.end()) {
        if (!rotated->is_boolean()) {
            return "frame " + name + ": " + notTrueOrFalse("rotated", *rotated);
        }
        frame.rotated = rotated->get<bool>();
    }
    // frame.w and frame.h give the picture as it was, not as it lies turned.
    const int width = frame.place.width;
    // The upright size is saved before the swap below, because readSource compares it with
    // spriteSourceSize and sourceSize, which describe the unturned picture.
    const int height = frame.place.height;
    if (frame.rotated) {
        // From here on, place is the area covered in the sheet. A rotated frame given as w 20, h
        // 30 takes up 30 x 20 there, while readSource still gets 20 x 30.
        std::swap(frame.place.width, frame.place.height);
    }
    if (const std::string problem = readSource(entry, width, height, frame); !problem.empty()) {
        // Gives "frame S042 is trimmed but ..." for a text that starts with a verb, and "frame
        // S042: ..." for the others.
        return "frame " + name + (problem.starts_with("is ") ? " " : ": ") + problem;
    }
    return {};
}

// The sheet picture's name, from `field` (meta.image, or a template frame's image).
std::string imageProblem(const json& value, const std::string& field, std::string& image) {
    // Callers pass a null value when the key is missing, so absence and a wrong type are both
    // caught here.
    if (!value.is_string()) {
        return "no " + field + " naming the sheet's picture";
    }
    if (value.get_ref<const std::string&>().empty()) {
        // No name at all would read as the atlas's folder, and every frame as already matching.
        return field + " is empty; it must name the sheet's picture";
    }
    if (const std::string& name = value.get_ref<const std::string&>(); printable(name) != name) {
        // Every message names the picture; such a name would reach the terminal as a command.
        return field + " \"" + printable(name) + "\" holds control characters";
    }
    // Assigned only after all checks, so on a problem the caller's `image` keeps its former value.
    image = value.get<std::string>();
    return {};
}

// Picture, palette, transparent index and size are checked independently, so one bad value doesn't
// hide another. A refused value leaves its field in the atlas unset.
void readMeta(const json& meta, AtlasRead& read, const std::string& label) {
    // Stands in for a missing image, or for a meta that is no object, so that imageProblem reports
    // both as having no picture name.
    const json none;
    const json& image = meta.is_object() && meta.contains("image") ? meta["image"] : none;
    if (const std::string problem = imageProblem(image, "meta.image", read.atlas.image); !problem.empty()) {
        read.problems.push_back(label + ": " + problem);
    }
    if (!meta.is_object()) {
        return;
    }
    if (meta.contains("palette")) {
        const json& palette = meta["palette"];
        // The type test must come first, as get throws on a value that isn't a number. Comparing
        // in 64 bits before narrowing to int keeps a huge number from wrapping round into the
        // range.
        if (palette.is_number_integer() && palette.get<std::int64_t>() >= 0 &&
            palette.get<std::int64_t>() < paletteCount) {
            read.atlas.palette = palette.get<int>();
        } else {
            read.problems.push_back(label + ": meta.palette is " + quoted(palette) +
                                    "; it must be a palette number, 0 to " + std::to_string(paletteCount - 1));
        }
    }
    if (meta.contains("transparentIndex")) {
        const json& index = meta["transparentIndex"];
        if (index.is_number_integer() && index.get<std::int64_t>() >= 0 &&
            index.get<std::int64_t>() < paletteColourCount) {
            read.atlas.transparentIndex = index.get<int>();
        } else {
            read.problems.push_back(label + ": meta.transparentIndex is " + quoted(index) +
                                    "; it must be a colour number, 0 to " + std::to_string(paletteColourCount - 1));
        }
    }
    if (meta.contains("size")) {
        std::string problem;
        // readSize gives nothing when w or h is bad, so the atlas then counts as having no stated
        // size.
        read.atlas.size = readSize(meta["size"], "meta.size", problem);
        if (!problem.empty()) {
            read.problems.push_back(label + ": " + problem);
        }
    }
}

// A Phaser 3 texture's picture and size, where a hash or array atlas has its meta.
void readTexture(const json& texture, AtlasRead& read, const std::string& label) {
    const json none;
    const json& image = texture.contains("image") ? texture["image"] : none;
    if (const std::string problem = imageProblem(image, "textures[0].image", read.atlas.image); !problem.empty()) {
        read.problems.push_back(label + ": " + problem);
    }
    if (texture.contains("size")) {
        std::string problem;
        read.atlas.size = readSize(texture["size"], "textures[0].size", problem);
        // Replaces the default "meta.size", so that later messages about the sheet's size name the
        // key this file used.
        read.atlas.sizeField = "textures[0].size";
        if (!problem.empty()) {
            read.problems.push_back(label + ": " + problem);
        }
    }
}

}  // namespace

namespace {

// A key repeated directly under the frames' container is a repeated frame, and is reported as one;
// a repeat elsewhere gets the general wording.
std::string repeatedKeyProblem(const RepeatedKey& repeated, const std::string& framesPath) {
    if (repeated.path == framesPath) {
        return "frame " + printable(repeated.key) + " is given twice";
    }
    return repeatedKeyText(repeated);
}

// Where an atlas keeps its frames, told by its top level: a texture packer's
// "frames" (at the top, or in the one texture of a Phaser 3 atlas),
// spritesmith's result's "coordinates", or what its templates write, an
// object or a list of frames each repeating the sheet's picture and size.
struct FramesPlace {
    const json* frames = nullptr;
    const FrameForm* form = nullptr;
    std::string path;  // as a repeated key's place is named
    bool sheetOnEveryFrame = false;
    const json* texture = nullptr;  // a Phaser 3 atlas's texture: its image and size
};

// A frame as spritesmith's templates write it: its place or size on it.
bool looksLikeSmithFrame(const json& entry) {
    return entry.is_object() &&
           (entry.contains("x") || entry.contains("y") || entry.contains("width") || entry.contains("height"));
}

// The order of the tests decides which form wins when a file has the keys of several: "frames",
// then one Phaser texture, then "coordinates". The template forms come last, as they have no key
// of their own and are told only by what their first entry looks like. The pointers returned lead
// into `root`, which must outlive them.
FramesPlace framesPlace(const json& root) {
    if (root.is_object() && root.contains("frames")) {
        return {&root["frames"], &textureFrames, "frames", false};
    }
    // Exactly one texture is taken; for any other number notAnAtlas explains why the file was
    // refused.
    if (root.is_object() && root.contains("textures") && root["textures"].is_array() && root["textures"].size() == 1 &&
        root["textures"][0].is_object() && root["textures"][0].contains("frames")) {
        const json& texture = root["textures"][0];
        return {&texture["frames"], &textureFrames, "textures[].frames", false, &texture};
    }
    if (root.is_object() && root.contains("coordinates")) {
        return {&root["coordinates"], &smithFrames, "coordinates", false};
    }
    // A template's frames: an object or list of them and nothing else.
    const bool frameList = root.is_array() && !root.empty() && looksLikeSmithFrame(root[0]);
    // Only the first entry is looked at. The others are checked one by one in frameProblem, so a
    // bad entry later on is reported as a frame and doesn't make the whole file unrecognised.
    const bool frameObject =
        root.is_object() && !root.empty() && !root.contains("meta") && looksLikeSmithFrame(root.begin().value());
    if (frameList || frameObject) {
        // The root is itself the container, so the path is empty and a name repeated at the top
        // level is a repeated frame.
        return {&root, &smithFrames, "", true};
    }
    return {};
}

// What a JSON document that holds no frames is, and what to give instead.
std::string notAnAtlas(const json& root) {
    // Called once framesPlace has found nothing. The more telling cases, several textures or a
    // Tiled map, are tested first; what is left is described by its type, or by its keys.
    const std::string noFrames =
        "no \"frames\" object or array (a JSON hash or array atlas has one), nor spritesmith's \"coordinates\"";
    const std::string instead =
        "give the atlas sheet writes, a texture packer's JSON hash or array, spritesmith's, or a Tiled tileset";
    if (root.is_object() && root.contains("textures") && root["textures"].is_array() && root["textures"].size() != 1) {
        return "a Phaser 3 atlas of " + std::to_string(root["textures"].size()) +
               " textures; import takes a sheet of one picture: pack it as one texture";
    }
    // A map is known by its type or, failing that, by having both layers and tilesets.
    if (root.is_object() &&
        ((root.contains("type") && root["type"] == "map") || (root.contains("layers") && root.contains("tilesets")))) {
        return "a Tiled map, not a tileset; give the tileset it uses (.tsj or .tsx)";
    }
    if (!root.is_object() && !root.is_array()) {
        return noFrames + ": JSON of one value; " + instead;
    }
    if (root.empty()) {
        return noFrames + ": an empty JSON " + std::string(root.is_object() ? "object" : "array") + "; " + instead;
    }
    if (root.is_array()) {
        return noFrames + ": an array whose entries are no frames (x, y, width, height); " + instead;
    }
    std::string keys;
    std::size_t named = 0;
    for (const auto& [key, value] : root.items()) {
        // Three keys are named at most: a, b, c, d gives "a, b, c, ...", while exactly three keys
        // get no dots.
        if (named++ == 3) {
            keys += ", ...";
            break;
        }
        keys += (keys.empty() ? "" : ", ") + printable(key);
    }
    return noFrames + ": its keys are " + keys + "; " + instead;
}

// The counterpart of readSize for keys spelt out as width and height. It adds its complaint to
// `read` itself, so the caller only stores the result.
std::optional<AtlasSize> smithSize(const json& size, const std::string& field, AtlasRead& read,
                                   const std::string& label) {
    std::string problem;
    std::optional<int> width, height;
    if (!size.is_object()) {
        problem = field + " is " + quoted(size) + "; it must be an object with width and height";
    } else {
        width = wholeNumber(size, "width", 1, field + ".width", problem);
        height = wholeNumber(size, "height", 1, field + ".height", problem);
    }
    if (!problem.empty()) {
        read.problems.push_back(label + ": " + problem);
        return std::nullopt;
    }
    return AtlasSize{*width, *height};
}

// The sheet as a template repeats it on every frame: its picture (image) and
// size (total_width, total_height); the frames must agree, as they are one sheet.
struct SheetOfFrames {
    // Set by the first frame whose own values are sound; that frame becomes the measure for those
    // after it.
    bool seen = false;

    // Returns a problem when this frame's sheet data is bad or differs from the first frame's. A
    // frame refused for bad values leaves `seen` as it was, so the next one may set the sheet.
    std::string take(const json& entry, Atlas& atlas) {
        std::string image;
        if (entry.contains("image")) {
            if (std::string problem = imageProblem(entry["image"], "image", image); !problem.empty()) {
                return problem;
            }
        }
        std::optional<AtlasSize> size;
        // One of the two keys makes both necessary: total_width alone is reported as a missing
        // total_height.
        if (entry.contains("total_width") || entry.contains("total_height")) {
            std::string problem;
            const auto w = wholeNumber(entry, "total_width", 1, "total_width", problem);
            const auto h = wholeNumber(entry, "total_height", 1, "total_height", problem);
            if (!problem.empty()) {
                return problem;
            }
            size = AtlasSize{*w, *h};
        }
        if (!seen) {
            seen = true;
            // A first frame without an image stores an empty name, and a later frame that does
            // name one is then a disagreement.
            atlas.image = image;
            atlas.size = size;
            atlas.sizeField = "total_width × total_height";
            return {};
        }
        if (image != atlas.image) {
            return "image is \"" + printable(image) + "\" but the frames before say \"" + printable(atlas.image) +
                   "\"; a sheet is one picture";
        }
        // Giving a size where the first frame gave none, or the reverse, counts as a disagreement
        // too. Once both are known to be present or absent together, testing `size` alone covers
        // both.
        if (size.has_value() != atlas.size.has_value() ||
            (size && (size->width != atlas.size->width || size->height != atlas.size->height))) {
            const auto words = [](const std::optional<AtlasSize>& s) {
                return s ? sizeText(s->width, s->height) : std::string("not given");
            };
            return "total_width × total_height is " + words(size) + " but the frames before say " + words(atlas.size) +
                   "; a sheet is one picture";
        }
        return {};
    }
};

}  // namespace

bool isTrimmed(const AtlasFrame& frame) {
    // place is the area in the sheet and source the upright picture, so a rotated frame's sides
    // are swapped back before comparing: a place of 30 x 20 is compared as 20 x 30.
    const int width = frame.rotated ? frame.place.height : frame.place.width;
    const int height = frame.rotated ? frame.place.width : frame.place.height;
    return frame.sourceX != 0 || frame.sourceY != 0 || frame.source.width != width || frame.source.height != height;
}

AtlasRead readAtlas(std::string_view text, std::string_view fileLabel) {
    AtlasRead read;
    const std::string label(fileLabel);
    std::vector<RepeatedKey> repeated;
    json root;
    try {
        // Must run before the parse: it limits the depth before a tree is built, and a parsed
        // object holds each key once, so a repeat shows only in the text.
        repeated = repeatedJsonKeys(text, maxAtlasNesting);
        root = json::parse(text);
    } catch (const json::parse_error& error) {
        read.problems.push_back(label + ": not valid JSON (at byte " + std::to_string(error.byte) + ")");
        return read;
    } catch (const json::out_of_range&) {
        // The parser's one other refusal: a number beyond a double's range.
        read.problems.push_back(label + ": not valid JSON (a number too large to read)");
        return read;
    } catch (const JsonTooDeep&) {
        read.problems.push_back(label + ": nested more than " + std::to_string(maxAtlasNesting) +
                                " levels deep; an atlas has 4");
        return read;
    }
    if (isTiledTileset(root)) {
        for (const RepeatedKey& each : repeated) {
            read.problems.push_back(label + ": " + repeatedKeyProblem(each, ""));
        }
        // The tileset reader runs only when no key was repeated; otherwise the atlas returned is
        // still empty.
        return read.problems.empty() ? readTilesetJson(root, label) : read;
    }
    // Found before the repeats are reported, as its path decides whether a repeated key is called
    // a frame.
    const FramesPlace place = framesPlace(root);
    for (const RepeatedKey& each : repeated) {
        read.problems.push_back(label + ": " + repeatedKeyProblem(each, place.path));
    }
    // Reading stops here, because the tree holds just one of the two values and frames read from
    // it might come from the wrong one.
    if (!repeated.empty()) {
        return read;
    }
    const json* frames = place.frames;
    if (!frames) {
        read.problems.push_back(label + ": " + notAnAtlas(root));
        return read;
    }
    if (!(frames->is_object() || frames->is_array())) {
        read.problems.push_back(label + ": no \"frames\" object or array: " + place.path + " is " + quoted(*frames));
        return read;
    }
    // framesPlace sets the form whenever it sets the frames, so it isn't null past the check
    // above.
    const FrameForm& form = *place.form;
    SheetOfFrames sheet;
    // Must be tested before the form, since a Phaser 3 atlas also uses textureFrames. Its picture
    // and size come from the texture, and a meta at the top is not read.
    if (place.texture) {
        readTexture(*place.texture, read, label);
    } else if (place.form == &textureFrames) {
        // A missing meta is passed as an empty object, so it is reported as a missing meta.image.
        readMeta(root.contains("meta") ? root["meta"] : json::object(), read, label);
    } else if (!place.sheetOnEveryFrame && root.contains("properties")) {
        read.atlas.size = smithSize(root["properties"], "properties", read, label);
        read.atlas.sizeField = "properties";
    }
    // A problem costs only the frame it is in: the line is recorded, the frame left out and the
    // loop goes on.
    const auto add = [&](const std::string& name, const json& entry) {
        AtlasFrame frame;
        if (const std::string problem = frameProblem(name, entry, form, frame); !problem.empty()) {
            read.problems.push_back(label + ": " + problem);
            return;
        }
        if (place.sheetOnEveryFrame) {
            if (const std::string problem = sheet.take(entry, read.atlas); !problem.empty()) {
                read.problems.push_back(label + ": frame " + frame.name + ": " + problem);
                return;
            }
        }
        read.atlas.frames.push_back(frame);
    };
    if (frames->is_object()) {
        for (const auto& [name, entry] : frames->items()) {
            add(name, entry);
        }
    } else {
        std::set<std::string> names;
        for (std::size_t i = 0; i < frames->size(); ++i) {
            const json& entry = (*frames)[i];
            // An entry that is no object gets end(), so it falls into the same "has no name"
            // message as one without the key.
            const auto name = entry.is_object() ? entry.find(form.nameKey) : entry.end();
            if (name == entry.end() || !name->is_string()) {
                read.problems.push_back(label + ": frames[" + std::to_string(i) + "] has no " + form.nameKey +
                                        " naming its sprite");
            } else if (!names.insert(name->get<std::string>()).second) {
                // The first frame of that name stays in the atlas; each further one is reported
                // and skipped.
                read.problems.push_back(label + ": frame " + printable(name->get<std::string>()) + " is given twice");
            } else {
                add(name->get<std::string>(), entry);
            }
        }
    }
    // True for spritesmith's result, which names no picture, and for template frames that carry no
    // image.
    read.atlas.imageIsAtlasName = place.form == &smithFrames && read.atlas.image.empty();
    // The sort is stable, so several frames of one sprite keep the order in which they were added.
    std::stable_sort(read.atlas.frames.begin(), read.atlas.frames.end(),
                     [](const AtlasFrame& a, const AtlasFrame& b) { return a.place.sprite < b.place.sprite; });
    return read;
}
