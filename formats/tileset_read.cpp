/*
 * Turns what a reader gathered from a tileset into the frames of an atlas. The reader fills a
 * TilesetFields with the help of the two property takers, which add a line to a shared problem
 * list for a value they cannot use. atlasOfTileset then takes the fields and the problems
 * together: a list that is not empty ends it at once, otherwise it settles the columns, places the
 * frames on the grid and sorts them by sprite.
 */
#include "formats/tileset_read.h"

#include <algorithm>
#include <charconv>

#include "formats/game/message_text.h"
#include "formats/tileset_write.h"

namespace {

// More tiles than the sheet of every sprite in the smallest cell could hold
// is no tileset of this game's: refused before a frame is made.
constexpr int maxTiles = 1 << 16;

std::string line(std::string_view fileLabel, const std::string& what) { return std::string(fileLabel) + ": " + what; }

}  // namespace

std::optional<int> tilesetNumber(std::string_view text, int largest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading space or plus sign, and the end check turns down a tail, so
    // "12px" gives nothing. The minus sign has a test of its own because "-0" would parse to 0 and
    // pass the range. The emptiness test must stay ahead of text[0].
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || text[0] == '-' || value > largest) {
        return std::nullopt;
    }
    return value;
}

bool looksLikeXml(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    // The mark is not among the blanks skipped below, so left in place it would count as the first
    // character and hide the tag.
    if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<';
}

void takeTilesetProperty(TilesetFields& fields, std::string_view name, std::string_view value,
                         std::vector<std::string>& problems, std::string_view fileLabel) {
    // A name that matches no branch passes without a problem line.
    if (name == tilesetPaletteProperty) {
        fields.palette = tilesetNumber(value, 9);
        if (!fields.palette)
            problems.push_back(
                line(fileLabel, "the tileset's palette " + printable(value) + " is no palette (0 to 9)"));
    } else if (name == tilesetTransparentProperty) {
        fields.transparentIndex = tilesetNumber(value, 15);
        if (!fields.transparentIndex) {
            problems.push_back(line(
                fileLabel, "the tileset's transparentIndex " + printable(value) + " is no colour number (0 to 15)"));
        }
    } else if (name == tilesetAlignProperty) {
        if (value == alignCentreName) {
            fields.align = CellAlign::centre;
        } else if (value != alignTopLeftName) {
            problems.push_back(line(fileLabel, "the tileset's align " + printable(value) + " is neither " +
                                                   alignTopLeftName + " nor " + alignCentreName));
        }
    }
}

void takeTileProperty(TilesetTile& tile, std::string_view name, std::string_view value,
                      std::vector<std::string>& problems, std::string_view fileLabel) {
    if (name == "sprite") {
        tile.sprite = tilesetNumber(value, maxTiles);
        if (!tile.sprite) {
            problems.push_back(line(fileLabel, "tile " + std::to_string(tile.id) + "'s sprite " + printable(value) +
                                                   " is no sprite number"));
        }
    } else if (name == "name") {
        tile.name = value;
    }
}

AtlasRead atlasOfTileset(const TilesetFields& fields, std::string_view fileLabel, std::vector<std::string> problems) {
    AtlasRead read;
    if (!problems.empty()) {
        read.problems = std::move(problems);
        return read;
    }
    Atlas& atlas = read.atlas;
    if (fields.image.empty()) {
        read.problems.push_back(line(fileLabel, "the tileset names no picture; import takes a tileset of one picture"));
        return read;
    }
    if (fields.tileWidth <= 0 || fields.tileHeight <= 0) {
        read.problems.push_back(line(fileLabel, "the tileset's tiles have no size"));
        return read;
    }
    // A written column count wins; a missing or zero one is worked out from the picture. N cells
    // have only N - 1 gaps between them, so one spacing is added before dividing: width 70, margin
    // 0, spacing 2 and tiles 16 wide give 72 / 18 = 4 columns.
    int columns = fields.columns.value_or(0);
    if (columns <= 0 && fields.imageSize) {
        columns = (fields.imageSize->width - 2 * fields.margin + fields.spacing) / (fields.tileWidth + fields.spacing);
    }
    // Past this check columns is at least 1, which the division and remainder in frameOf rely on.
    if (columns <= 0) {
        read.problems.push_back(line(fileLabel, "the tileset gives no columns, nor a picture wide enough for one"));
        return read;
    }
    atlas.image = fields.image;
    atlas.palette = fields.palette;
    atlas.transparentIndex = fields.transparentIndex;
    atlas.size = fields.imageSize;
    atlas.sizeField = "the tileset's image width and height";
    atlas.cellAlign = fields.align;
    // Ids run left to right, then down. With 4 columns, 16 by 16 tiles, spacing 2 and no margin,
    // id 5 is column 1 of row 1, so its corner lies at 18, 18.
    const auto frameOf = [&](int id, int sprite, const std::string& name) {
        AtlasFrame frame;
        frame.name = "tile " + std::to_string(id);
        frame.spriteName = name;
        frame.place = {sprite, fields.margin + id % columns * (fields.tileWidth + fields.spacing),
                       fields.margin + id / columns * (fields.tileHeight + fields.spacing), fields.tileWidth,
                       fields.tileHeight};
        frame.source = {fields.tileWidth, fields.tileHeight};
        return frame;
    };
    // One tile with a sprite is enough to switch the whole tileset to its sprite properties: tiles
    // without one are then skipped, and tilecount is not looked at.
    const bool numbered = std::any_of(fields.tiles.begin(), fields.tiles.end(),
                                      [](const TilesetTile& tile) { return tile.sprite.has_value(); });
    if (numbered) {
        for (const TilesetTile& tile : fields.tiles) {
            if (tile.sprite) atlas.frames.push_back(frameOf(tile.id, *tile.sprite, tile.name));
        }
    } else {
        const int count = fields.tileCount.value_or(0);
        if (count <= 0 || count > maxTiles) {
            read.problems.push_back(
                line(fileLabel, "the tileset's tiles carry no sprite property and its tilecount gives no grid"));
            return read;
        }
        for (int id = 0; id < count; ++id) atlas.frames.push_back(frameOf(id, id, ""));
    }
    // Stable, so tiles that share a sprite number keep the order in which they were listed.
    std::stable_sort(atlas.frames.begin(), atlas.frames.end(),
                     [](const AtlasFrame& a, const AtlasFrame& b) { return a.place.sprite < b.place.sprite; });
    return read;
}
