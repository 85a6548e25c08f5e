#pragma once
// The commands of mods: `pack` makes a mod of what changed in a folder,
// `apply` puts mods on a folder (or takes them off), `mods` lists those its
// history has put on, and `show` (or `list MOD`) says what a mod holds.

#include <optional>
#include <string>
#include <vector>

struct PackRequest {
    std::string folder = ".";
    std::string output;
    std::string from;          // another folder or sprite file; empty for the .orig files
    std::optional<int> since;  // a history step, in place of either
    std::string title;         // empty: the output's name without its extension
    std::string author;
    std::string version;
    std::string description;
    std::string sprites;                 // leave out the sprites not listed; empty for all
    std::string names;                   // the names file; empty for the game folder's
    std::optional<std::string> palette;  // N: the colours of palette N alone; none: no colours
};

struct ApplyRequest {
    std::string folder = ".";
    std::vector<std::string> mods;
    bool reverse = false;
    bool over = false;
    bool dryRun = false;
    std::string sheet;  // the sprites before and after; empty for none
};

struct ModsRequest {
    std::string folder = ".";
    bool json = false;
};

struct ShowRequest {
    std::string mod;
    bool json = false;
};

void runPack(const PackRequest& request);
void runApply(const ApplyRequest& request);
void runMods(const ModsRequest& request);
void runShow(const ShowRequest& request);

// "apply NAME" and "apply --reverse NAME": the history's name for a step.
inline constexpr const char* applyStepCommand = "apply";
inline constexpr const char* reverseStepCommand = "apply --reverse";
