#pragma once
// `mok2dump history`: the steps the folder's history keeps; and
// `mok2dump undo`: the folder put back as it was before the last import, or
// after a listed step, itself a step that can be undone.

#include <optional>
#include <string>

struct HistoryRequest {
    std::string folder = ".";
    bool json = false;
    std::string names;  // the names file; empty for the game folder's
};

struct UndoRequest {
    std::string folder = ".";
    std::optional<int> to;  // else one step back from where the folder is
    bool anyway = false;    // put back over game files another program changed since the last step
};

void runHistory(const HistoryRequest& request);

void runUndo(const UndoRequest& request);
