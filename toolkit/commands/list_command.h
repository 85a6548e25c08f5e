#pragma once
// `mok2dump list`: every sprite's number, size, offset and byte count.

#include <string>

struct ListRequest {
    std::string folder = ".";
    bool json = false;
};

void runList(const ListRequest& request);
