#pragma once
// The game folder's files, by the names the game gives them; DOS matches
// them without regard to case.

#include <string_view>

inline constexpr std::string_view spriteArchiveFileName = "Sprites.sqz";
inline constexpr std::string_view spriteDataFileName = "Sprites.m2";
inline constexpr std::string_view paletteBankFileName = "Mok2.pal";
inline constexpr std::string_view decompressorFileName = "Diet.exe";
