#pragma once
// `mok2dump diff`: what differs between a game folder and another folder or
// sprite file, or the folder's .orig files: sprites, palette colours and
// reserved bytes, as a listing, JSON, or a picture of the changed sprites.

#include <string>

#include "dos/rules/exit_status.h"

struct DiffRequest {
    std::string folder = ".";
    std::string other;  // a folder, an archive or a data file
    bool orig = false;  // compare with the folder's .orig files instead
    bool json = false;
    std::string sheet;  // the changed sprites, old beside new; empty for none
    int palette = 0;
    int scale = 1;
    std::string names;  // the names file; empty for the game folder's
};

// As cmp and diff answer: success when equal, failure when they differ, and
// usage when a side cannot be read or the picture written (said in one line).
ExitStatus runDiff(const DiffRequest& request);
