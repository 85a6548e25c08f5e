#pragma once
// A state of the game's data that a command compares with or builds on:
// a folder, its .orig files (as before its first import), another folder
// or sprite file, or the folder as it was after one of its history's steps.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/game/palette_bank_file.h"

struct GameSide {
    std::string spritesLabel;
    std::vector<std::uint8_t> spriteData;
    std::string palettesLabel;
    std::optional<PaletteBank> palettes;  // nothing for a lone sprite file
};

// Each throws ToolError naming the file and the reason.
GameSide folderSide(const std::filesystem::path& folder);
// Each file's .orig, or the file itself where none was ever replaced.
GameSide originalSide(const std::filesystem::path& folder);
// A folder, an archive or a data file (a kept original by the name it keeps).
GameSide otherSide(const std::filesystem::path& other);
// The folder as it was just after history step `step`.
GameSide sideAfterStep(const std::filesystem::path& folder, int step);

// "Sprites.sqz, Mok2.pal": the side as the listings name it.
std::string sideText(const GameSide& side);

// Every earlier copy of the folder's sprite data that it still has: its
// .orig file and each copy its history keeps. One that cannot be read is
// passed over.
std::vector<std::vector<std::uint8_t>> earlierSpriteData(const std::filesystem::path& folder);
