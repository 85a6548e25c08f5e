/*
 * Writes each chosen palette once in each chosen format. The choices are resolved, the game folder
 * read and the output folder compared with it before anything is made, so an exception in those
 * steps leaves no new folder or file.
 */
#include "toolkit/palettes_command.h"

#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/game_folder.h"
#include "toolkit/output_files.h"
#include "toolkit/palette_files.h"
#include "toolkit/selection.h"

namespace fs = std::filesystem;

namespace {

std::vector<PaletteFileFormat> chosenFormats(const std::string& name) {
    if (name == allPaletteFormats) {
        return {std::begin(allPaletteFileFormats), std::end(allPaletteFileFormats)};
    }
    // Needs a name that paletteFormatNamed knows, since its result is dereferenced at once.
    return {*paletteFormatNamed(name)};
}

}  // namespace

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
            // An exception here ends both loops: files already written by earlier rounds stay in
            // the folder.
            writeOutputFile(folder / name,
                            paletteFileBytes(format, game.palettes[static_cast<std::size_t>(palette)], palette));
        }
    }
}
