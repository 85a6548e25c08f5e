#pragma once
// A mod as the user names it: a mod file (a zip), or a mod folder holding
// the same members unpacked, which a modder may edit by hand. Either is
// read whole and checked against the game's catalogue before anything uses it.

#include <filesystem>
#include <vector>

#include "formats/mod_file.h"
#include "sprites/catalogue.h"

// Every sprite's size, as the mod reader checks them.
std::vector<SpriteSize> catalogueSizes(const SpriteCatalogue& catalogue);

// Throws ToolError naming the mod and the reason, in one line.
Mod readModAt(const std::filesystem::path& path);
