#pragma once
// `mok2dump watch`: the edit loop. Each save of an exported picture or a
// palette file in the folder is imported into the game folder once it is
// complete, a burst of saves as one import, until Ctrl+C.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/import/colour_match.h"

struct WatchRequest {
    std::string folder = ".";  // the game folder
    std::string watched;       // the folder of pictures and palette files
    bool exportFirst = false;
    std::optional<int> palette;           // else every palette, and each file's P digit
    std::optional<int> transparentIndex;  // else transparent pixels refused
    ColourOptions colours;                // as import takes them
    std::string names;                    // the names file; empty for the game folder's
};

// Returns at Ctrl+C (or a hang-up or kill). Throws ToolError when the game
// folder goes or can no longer be read, UsageError for a request that makes
// no sense.
void runWatch(const WatchRequest& request);

// One burst of saves (names in the watched folder) imported as a watch
// imports it, in its lines: for the web page, which sees the saves itself.
// Throws ToolError as runWatch does.
void importWatchBurst(const WatchRequest& request, const std::vector<std::string>& saves);
