/*
 * Reads a .tsx in three steps: parse the text, check that the root element is a tileset, then copy
 * its attributes, picture, properties and tiles into a TilesetFields for atlasOfTileset. Broken
 * XML or another root returns at once with one problem. After that the problems gather in one
 * list, so a single run can report several bad values, and atlasOfTileset makes no frame while the
 * list holds any.
 */
#include "formats/tileset_read.h"

#include <pugixml.hpp>

#include <limits>

#include "formats/game/message_text.h"

// Tiled's XML tileset through pugixml, which expands no entity a document
// declares, so a hostile file cannot grow in the reading.

namespace {

// A quarter of int's range, so that the sums atlasOfTileset makes to find the columns, such as
// twice the margin or tile width plus spacing, stay within int.
constexpr int largestLength = std::numeric_limits<int>::max() / 4;

std::string line(std::string_view fileLabel, const std::string& what) { return std::string(fileLabel) + ": " + what; }

// The attribute as a number, or a problem line; `fallback` when absent.
std::optional<int> numberAttribute(const pugi::xml_node& node, const char* name, std::vector<std::string>& problems,
                                   std::string_view fileLabel, std::optional<int> fallback = std::nullopt) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return fallback;
    // An attribute that is present but empty is a problem and does not get the fallback. A bad
    // value returns nothing; the 0 that some callers then put in its place never reaches a frame,
    // because the problem line already rules out an atlas.
    const std::optional<int> value = tilesetNumber(attribute.value(), largestLength);
    if (!value) {
        problems.push_back(line(fileLabel, std::string("<") + node.name() + "> " + name + "=\"" +
                                               printable(attribute.value()) + "\" is no whole number"));
    }
    return value;
}

// A property's value: its attribute, or Tiled's text for one of several lines.
std::string propertyValue(const pugi::xml_node& property) {
    const pugi::xml_attribute value = property.attribute("value");
    // An empty value attribute still counts as the value; the element's text is used only when the
    // attribute is missing.
    return value ? value.value() : property.text().get();
}

// What an XML document that is no tileset is, and what to give instead.
std::string notATileset(std::string_view root) {
    if (root == "map") return "a Tiled map, not a tileset; give the tileset it uses (.tsx)";
    if (root == "TextureAtlas")
        return "an XML texture atlas; import --sheet reads JSON atlases: export the atlas as JSON";
    return "an XML document of <" + printable(root) +
           ">, not a Tiled tileset; give the .tsx that sheet --tileset writes, or a JSON atlas";
}

}  // namespace

AtlasRead readTilesetXml(std::string_view text, std::string_view fileLabel) {
    pugi::xml_document document;
    // load_buffer parses a copy of its own, so the caller's text stays as it is.
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) {
        AtlasRead read;
        read.problems.push_back(line(fileLabel, std::string("not valid XML (") + parsed.description() + " at byte " +
                                                    std::to_string(parsed.offset) + ")"));
        return read;
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "tileset") {
        AtlasRead read;
        read.problems.push_back(line(fileLabel, notATileset(root.name())));
        return read;
    }
    std::vector<std::string> problems;
    TilesetFields fields;
    // A missing tile size becomes 0 without a problem line here; atlasOfTileset is what refuses
    // it.
    fields.tileWidth = numberAttribute(root, "tilewidth", problems, fileLabel, 0).value_or(0);
    fields.tileHeight = numberAttribute(root, "tileheight", problems, fileLabel, 0).value_or(0);
    fields.spacing = numberAttribute(root, "spacing", problems, fileLabel, 0).value_or(0);
    fields.margin = numberAttribute(root, "margin", problems, fileLabel, 0).value_or(0);
    fields.columns = numberAttribute(root, "columns", problems, fileLabel);
    fields.tileCount = numberAttribute(root, "tilecount", problems, fileLabel);
    if (const pugi::xml_node image = root.child("image")) {
        fields.image = image.attribute("source").value();
        const std::optional<int> width = numberAttribute(image, "width", problems, fileLabel);
        const std::optional<int> height = numberAttribute(image, "height", problems, fileLabel);
        // Half a size is no use for working out columns, so imageSize stays empty unless both
        // lengths were read.
        if (width && height) fields.imageSize = AtlasSize{*width, *height};
    } else if (root.find_child([](const pugi::xml_node& tile) { return tile.child("image"); })) {
        // Reached only when the tileset has no picture of its own but some tile does. With
        // neither, fields.image stays empty and atlasOfTileset reports that.
        problems.push_back(line(fileLabel,
                                "a tileset of a picture a tile (an image collection); import takes a "
                                "tileset of one picture cut into cells, as sheet --tileset writes"));
    }
    // A missing properties element gives a null node, whose children are an empty range, so it
    // needs no test of its own.
    for (const pugi::xml_node& property : root.child("properties").children("property")) {
        takeTilesetProperty(fields, property.attribute("name").value(), propertyValue(property), problems, fileLabel);
    }
    for (const pugi::xml_node& node : root.children("tile")) {
        TilesetTile tile;
        tile.id = numberAttribute(node, "id", problems, fileLabel, 0).value_or(0);
        for (const pugi::xml_node& property : node.child("properties").children("property")) {
            takeTileProperty(tile, property.attribute("name").value(), propertyValue(property), problems, fileLabel);
        }
        // Kept even without a sprite property: atlasOfTileset needs the whole list to decide how
        // the tiles are numbered.
        fields.tiles.push_back(std::move(tile));
    }
    return atlasOfTileset(fields, fileLabel, std::move(problems));
}
