#pragma once
// The options that several commands share, spelled and explained once.

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// -C DIR: the game folder, the current one unless given.
void addFolderOption(CLI::App& command, std::string& folder);

// -o PATH, required: where the command's output goes; `name` is how the
// usage shows it (OUT, FILE.png).
void addOutputOption(CLI::App& command, std::string& output, const std::string& name, const std::string& what);

// -o OUT, required: the folder that takes the files, made if missing.
void addOutputFolderOption(CLI::App& command, std::string& folder);

// --format NAME: one of `names`, which the usage lists as a|b|c.
void addFormatOption(CLI::App& command, std::string& format, const std::vector<std::string>& names,
                     const std::string& what);

// --palette N|all: one palette or every one, all unless given.
void addPaletteChoiceOption(CLI::App& command, std::string& palette);

// --sprites LIST: which sprites, all unless given.
void addSpritesOption(CLI::App& command, std::string& sprites);

// --transparent N: the palette index made transparent in PNG files.
void addTransparentOption(CLI::App& command, int& transparentIndex);

// The transparent index chosen, when the option was given.
std::optional<int> chosenTransparentIndex(int transparentIndex);
