#pragma once
// `mok2dump list`: every sprite's number, size, offset and byte count.

#include <string>

#include <CLI/CLI.hpp>

struct ListRequest {
    std::string folder = ".";
    bool json = false;
};

CLI::App* addListCommand(CLI::App& app, ListRequest& request);
void runList(const ListRequest& request);
