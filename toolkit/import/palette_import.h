#pragma once
// A palette file taken for one of the bank's palettes: the checks and the
// colours, beside sprite import's.

#include <filesystem>
#include <string>
#include <vector>

#include "formats/game/palette_bank_file.h"

struct PaletteFromFile {
    PaletteRecord record;            // the file's first 16 colours, as the bank holds them
    std::vector<std::string> notes;  // on the file: colours past the 16th
};

// Throws ToolError naming the file (as `label`) and the reason: not a
// palette file by its name, unreadable, or fewer than 16 colours.
PaletteFromFile readPaletteForImport(const std::filesystem::path& file, const std::string& label);

// How many of the palette's colours the record changes, as the game shows
// them (the reserved bytes aside).
int changedColourCount(const PaletteRecord& before, const PaletteRecord& after);

// The game's colour registers hold 6 bits a channel: of the colours the
// record changes, those that will look different there from the file, each
// with what the game shows; empty when none. A colour the bank already has
// was said before, and is not again.
std::string coloursTheGameShowsOtherwise(const PaletteRecord& before, const PaletteRecord& after);

struct PaletteChange {
    int palette = 0;
    int changedColours = 0;
    std::string note;  // coloursTheGameShowsOtherwise, for what changed
};
