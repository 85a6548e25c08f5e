#pragma once
// `mok2dump sheet`: the sprites on one indexed PNG, with a JSON atlas beside it.

#include <optional>
#include <string>

struct SheetRequest {
    std::string folder = ".";
    std::string output;
    int palette = 0;
    std::string sprites;
    int width = 512;
    int padding = 1;
    std::optional<int> transparentIndex;
};

void runSheet(const SheetRequest& request);
