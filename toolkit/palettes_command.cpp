#include "toolkit/palettes_command.h"

#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/command_options.h"
#include "toolkit/game_folder.h"
#include "toolkit/output_files.h"
#include "toolkit/palette_files.h"
#include "toolkit/selection.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* allFormats = "all";

std::vector<PaletteFileFormat> chosenFormats(const std::string& name) {
    if (name == allFormats) {
        return {std::begin(allPaletteFileFormats), std::end(allPaletteFileFormats)};
    }
    return {*paletteFormatNamed(name)};
}

}  // namespace

CLI::App* addPalettesCommand(CLI::App& app, PalettesRequest& request) {
    CLI::App* command = app.add_subcommand("palettes", "each palette as .gpl, .pal (JASC), .act and a 16x1 PNG");
    addFolderOption(*command, request.folder);
    addOutputFolderOption(*command, request.output);
    std::vector<std::string> names;
    for (const PaletteFileFormat format : allPaletteFileFormats) {
        names.emplace_back(paletteFormatName(format));
    }
    names.emplace_back(allFormats);
    addFormatOption(*command, request.format, names, "one kind of palette file, or all (default)");
    addPaletteChoiceOption(*command, request.palette);
    return command;
}

void runPalettes(const PalettesRequest& request) {
    const std::vector<PaletteFileFormat> formats = chosenFormats(request.format);
    const std::vector<int> palettes = parsePaletteChoice(request.palette);
    const GameFolder game = readGameFolder(request.folder);
    const fs::path folder(request.output);
    refuseGameFolderOutput(folder, request.folder);
    makeOutputFolder(folder);
    for (const int palette : palettes) {
        for (const PaletteFileFormat format : formats) {
            const fs::path name = "palette" + std::to_string(palette) + "." + std::string(paletteFormatName(format));
            writeOutputFile(folder / name,
                            paletteFileBytes(format, game.palettes[static_cast<std::size_t>(palette)], palette));
        }
    }
}
