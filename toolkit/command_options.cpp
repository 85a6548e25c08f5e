#include "toolkit/command_options.h"

#include "palette/palette_bank.h"

namespace {

constexpr int noTransparentIndex = -1;

}  // namespace

void addFolderOption(CLI::App& command, std::string& folder) {
    command.add_option("-C", folder, "game folder holding Sprites.sqz (or Sprites.m2) and Mok2.pal")
        ->option_text("DIR")
        ->default_str(".");
}

void addOutputOption(CLI::App& command, std::string& output, const std::string& name, const std::string& what) {
    command.add_option("-o", output, what + " (required)")
        ->required()
        ->option_text(name)
        ->check([](const std::string& path) { return path.empty() ? std::string("an empty path") : std::string(); });
}

void addOutputFolderOption(CLI::App& command, std::string& folder) {
    addOutputOption(command, folder, "OUT", "folder for the files, made if missing");
}

void addFormatOption(CLI::App& command, std::string& format, const std::vector<std::string>& names,
                     const std::string& what) {
    std::string choices;
    for (const std::string& name : names) {
        choices += (choices.empty() ? "" : "|") + name;
    }
    command.add_option("--format", format, what)->check(CLI::IsMember(names))->option_text(choices);
}

void addPaletteChoiceOption(CLI::App& command, std::string& palette) {
    command.add_option("--palette", palette, "palette number 0-9, or all (default)")->option_text("N|all");
}

void addSpritesOption(CLI::App& command, std::string& sprites) {
    command.add_option("--sprites", sprites, "sprite numbers and ranges, e.g. 0-39,271,438 (default: all 460)")
        ->option_text("LIST");
}

void addTransparentOption(CLI::App& command, int& transparentIndex) {
    transparentIndex = noTransparentIndex;
    command.add_option("--transparent", transparentIndex, "make palette index N alone transparent")
        ->option_text("N")
        ->check(CLI::Range(0, paletteColourCount - 1));
}

std::optional<int> chosenTransparentIndex(int transparentIndex) {
    if (transparentIndex == noTransparentIndex) {
        return std::nullopt;
    }
    return transparentIndex;
}
