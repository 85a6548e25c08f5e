#pragma once
// `mok2dump list`: every sprite's number, size, offset and byte count; or
// the sprites grouped by size, the sets that a sheet on a grid wants. With
// a names file, each sprite's name and tags too.

#include <string>

struct ListRequest {
    std::string folder = ".";
    bool json = false;
    bool sameSize = false;
    std::string names;  // the names file; empty for the game folder's
    std::string mod;    // a mod file or folder to show in place of the folder's sprites
};

void runList(const ListRequest& request);
