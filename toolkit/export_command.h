#pragma once
// `mok2dump export`: one file per sprite and palette, named as the viewer
// names its dumps, as indexed PNG or as the viewer's own BMP.

#include <string>

struct ExportRequest {
    std::string folder = ".";
    std::string output;
    std::string format = "png";
    std::string palette = "all";
    std::string sprites;
    int transparentIndex = -1;
    int scale = 1;
    bool keepExisting = false;   // files already there stay as they are (watch --export)
};

void runExport(const ExportRequest& request);
