/*
 * Builds the text of a .tsx in one pass, appending to a single string: the tileset's head, its own
 * properties, the picture, then a tile element for each sprite. Values reach the text through
 * attribute, which escapes them, so a name holding a quote or an ampersand does not break the
 * markup. readTilesetXml takes the same attributes and properties back.
 */
#include "formats/tileset_write.h"

namespace {

// The tileset format's version these attributes belong to; editors since
// then open it as it is.
constexpr const char* tilesetFormatVersion = "1.5";

// Text inside a double-quoted XML attribute.
std::string attributeText(const std::string& text) {
    std::string escaped;
    // Going character by character keeps the ampersand of an escape from being escaped again. The
    // cast to unsigned char matters where char is signed: UTF-8 bytes from 0x80 up would be
    // negative there and turn into underscores.
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        // A control character has no place in XML 1.0; a name never needs one.
        default: escaped += static_cast<unsigned char>(c) < 0x20 ? '_' : c; break;
        }
    }
    return escaped;
}

std::string attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + attributeText(value) + "\"";
}

std::string attribute(const char* name, int value) { return attribute(name, std::to_string(value)); }

}  // namespace

std::string tilesetXml(const TilesetMeta& meta) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset";
    xml += attribute("version", tilesetFormatVersion) + attribute("name", meta.name);
    xml += attribute("tilewidth", meta.tileWidth) + attribute("tileheight", meta.tileHeight);
    // Left out at 0, which is also what the reader takes for a missing spacing.
    if (meta.spacing != 0) {
        xml += attribute("spacing", meta.spacing);
    }
    xml += attribute("tilecount", static_cast<int>(meta.sprites.size())) + attribute("columns", meta.columns) + ">\n";
    xml += " <properties>\n";
    xml += "  <property" + attribute("name", tilesetAlignProperty) +
           attribute("value", meta.align == CellAlign::centre ? alignCentreName : alignTopLeftName) + "/>\n";
    xml += "  <property" + attribute("name", tilesetPaletteProperty) + attribute("type", "int") +
           attribute("value", meta.palette) + "/>\n";
    if (meta.transparentIndex) {
        xml += "  <property" + attribute("name", tilesetTransparentProperty) + attribute("type", "int") +
               attribute("value", *meta.transparentIndex) + "/>\n";
    }
    xml += " </properties>\n";
    xml += " <image" + attribute("source", meta.image);
    xml += attribute("width", meta.imageWidth) + attribute("height", meta.imageHeight) + "/>\n";
    // A tile's id is its index in meta.sprites, so the order there must be that of the cells in
    // the picture: sprites 7 and 9 become tile 0 with sprite 7 and tile 1 with sprite 9.
    for (std::size_t tile = 0; tile < meta.sprites.size(); ++tile) {
        xml += " <tile" + attribute("id", static_cast<int>(tile)) + ">\n  <properties>\n";
        // spriteNames may be shorter than sprites, so the index is tested before the name is read.
        if (tile < meta.spriteNames.size() && !meta.spriteNames[tile].empty()) {
            xml += "   <property" + attribute("name", "name") + attribute("value", meta.spriteNames[tile]) + "/>\n";
        }
        xml += "   <property" + attribute("name", "sprite") + attribute("type", "int") +
               attribute("value", meta.sprites[tile]) + "/>\n  </properties>\n </tile>\n";
    }
    xml += "</tileset>\n";
    return xml;
}
