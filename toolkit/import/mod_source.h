#pragma once
// A mod as the user names it: a mod file (a zip), or a mod folder holding
// the same members unpacked, which a modder may edit by hand. Either is
// read whole and checked against the game's catalogue before anything uses it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/mod_file.h"
#include "sprites/catalogue.h"

// Every sprite's size, as the mod reader checks them.
std::vector<SpriteSize> catalogueSizes(const SpriteCatalogue& catalogue);

// Throws ToolError naming the mod and the reason, in one line; UsageError
// for an empty name.
Mod readModAt(const std::filesystem::path& path);

// What readModAt refuses by size or number alone, before a byte is read: a
// mod file of `bytes` (`member` empty), or a mod folder's member (its name
// inside the folder, the position-th from 0) past the most it or a mod can
// hold; "" for one that may be read. The page asks before it copies any.
std::string modSizeRefusal(const std::string& mod, const std::string& member, std::uintmax_t bytes,
                           std::size_t position);
