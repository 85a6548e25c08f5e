#include "formats/tileset_read.h"

// The page's build has no XML reader: Tiled saves the same tileset as JSON.
AtlasRead readTilesetXml(std::string_view, std::string_view fileLabel) {
    AtlasRead read;
    read.problems.push_back(std::string(fileLabel) +
                            ": a Tiled tileset in XML is read by the native toolkit; in the page, give Tiled's JSON "
                            "tileset (.tsj) or the JSON atlas");
    return read;
}
