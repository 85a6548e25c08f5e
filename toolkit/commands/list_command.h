#pragma once
// `mok2dump list`: every sprite's number, size, offset and byte count; or
// the sprites grouped by size, the sets that a sheet on a grid wants.

#include <string>

struct ListRequest {
    std::string folder = ".";
    bool json = false;
    bool sameSize = false;
};

void runList(const ListRequest& request);
