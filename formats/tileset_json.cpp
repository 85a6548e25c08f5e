/*
 * Recognises a tileset in parsed JSON and gathers its fields for atlasOfTileset, which makes the
 * result. Faults in the values are not thrown: each adds a line, opened by the file's label, to
 * one list of problems that every step shares and that is handed on at the end. Properties of the
 * tileset and of its tiles pass as text through the same helper to the functions that interpret
 * them.
 */
#include "formats/tileset_json.h"

#include <limits>

#include "formats/game/message_text.h"
#include "formats/tileset_read.h"

namespace {

using nlohmann::json;

// 536870911, so that even four such lengths added together still fit an int.
constexpr int largestLength = std::numeric_limits<int>::max() / 4;

std::string line(std::string_view fileLabel, const std::string& what) { return std::string(fileLabel) + ": " + what; }

// An absent key and a bad value both give nothing, but only the bad value adds a problem. Callers
// that use value_or(0) therefore go on with 0 in either case.
std::optional<int> number(const json& object, const char* key, std::vector<std::string>& problems,
                          std::string_view fileLabel) {
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    // The type is tested first because get would convert a fraction such as 16.5 instead of
    // refusing it. Unsigned values too large for 64 signed bits turn negative here and are refused
    // as well.
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0 && found->get<std::int64_t>() <= largestLength) {
        return found->get<int>();
    }
    // At most 24 characters of the value are quoted, so a long array or object cannot flood the
    // message.
    problems.push_back(line(fileLabel, std::string(key) + " is " + printable(found->dump().substr(0, 24)) +
                                           "; it must be a whole number, 0 or more"));
    return std::nullopt;
}

// A property's value as the text the XML form would hold.
std::string valueText(const json& value) {
    // Strings are taken out directly because dump would put quotes round them; true comes out of
    // dump as the text true.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return value.dump();
}

// Calls take with name and text for each well-formed property, in file order; others are skipped
// without a problem.
template <typename Take>
void eachProperty(const json& owner, Take take) {
    const auto properties = owner.find("properties");
    if (properties == owner.end() || !properties->is_array()) return;
    for (const json& property : *properties) {
        // contains must come before the lookup: on a const object, [] requires that the key
        // exists.
        if (property.is_object() && property.contains("name") && property["name"].is_string() &&
            property.contains("value")) {
            take(property["name"].get<std::string>(), valueText(property["value"]));
        }
    }
}

}  // namespace

bool isTiledTileset(const json& root) {
    if (!root.is_object()) return false;
    // A type given as text decides alone, whatever other keys there are. Without one, the cell
    // size plus a picture or tiles is enough, unless frames is present.
    if (const auto type = root.find("type"); type != root.end() && type->is_string()) {
        return type->get<std::string>() == "tileset";
    }
    return root.contains("tilewidth") && root.contains("tileheight") && !root.contains("frames") &&
           (root.contains("image") || root.contains("tiles"));
}

AtlasRead readTilesetJson(const json& root, std::string_view fileLabel) {
    std::vector<std::string> problems;
    TilesetFields fields;
    fields.tileWidth = number(root, "tilewidth", problems, fileLabel).value_or(0);
    fields.tileHeight = number(root, "tileheight", problems, fileLabel).value_or(0);
    fields.spacing = number(root, "spacing", problems, fileLabel).value_or(0);
    fields.margin = number(root, "margin", problems, fileLabel).value_or(0);
    fields.columns = number(root, "columns", problems, fileLabel);
    fields.tileCount = number(root, "tilecount", problems, fileLabel);
    if (const auto image = root.find("image"); image != root.end()) {
        // The name is accepted only if printable leaves it unchanged.
        if (image->is_string() && printable(image->get<std::string>()) == image->get<std::string>()) {
            fields.image = image->get<std::string>();
        } else {
            problems.push_back(line(fileLabel, "image must name the tileset's picture, without control characters"));
        }
        const std::optional<int> width = number(root, "imagewidth", problems, fileLabel);
        const std::optional<int> height = number(root, "imageheight", problems, fileLabel);
        // The size is set only when both lengths are usable; one alone is dropped.
        if (width && height) fields.imageSize = AtlasSize{*width, *height};
    }
    eachProperty(root, [&](const std::string& name, const std::string& value) {
        takeTilesetProperty(fields, name, value, problems, fileLabel);
    });
    if (const auto tiles = root.find("tiles"); tiles != root.end() && tiles->is_array()) {
        for (const json& entry : *tiles) {
            if (!entry.is_object()) continue;
            TilesetTile tile;
            tile.id = number(entry, "id", problems, fileLabel).value_or(0);
            if (entry.contains("image") && fields.image.empty()) {
                problems.push_back(line(fileLabel,
                                        "a tileset of a picture a tile (an image collection); import "
                                        "takes a tileset of one picture cut into cells, as sheet --tileset "
                                        "writes"));
                // Stops at the first such tile, so a collection of 200 pictures gives this problem
                // once and not 200 times.
                break;
            }
            eachProperty(entry, [&](const std::string& name, const std::string& value) {
                takeTileProperty(tile, name, value, problems, fileLabel);
            });
            // Tiles are kept in file order, including those without properties; a missing id
            // counts as 0.
            fields.tiles.push_back(std::move(tile));
        }
    }
    return atlasOfTileset(fields, fileLabel, std::move(problems));
}
