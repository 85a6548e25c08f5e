#pragma once
// `mok2dump sheet`: the sprites on one indexed PNG, with a JSON atlas beside it.

#include <string>

struct SheetRequest {
    std::string folder = ".";
    std::string output;
    std::string palette = "0";
    std::string sprites;
    int width = 512;
    int padding = 1;
    int transparentIndex = -1;
};

void runSheet(const SheetRequest& request);
