/*
 * Writes the chosen palettes of a game folder as palette files, one for each pairing of palette
 * and format. Every output path is worked out and put to the game file guard before the output
 * folder is made, and the contents are built in memory and handed over in a single call.
 */
#include "toolkit/commands/palettes_command.h"

#include <filesystem>
#include <string>
#include <vector>

#include "formats/palette_files.h"
#include "toolkit/commands/selection.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/output_files.h"

namespace fs = std::filesystem;

namespace {

std::vector<const PaletteFileFormat*> chosenFormats(const std::string& name) {
    if (name != allPaletteFormats) {
        return {paletteFormatNamed(name)};
    }
    std::vector<const PaletteFileFormat*> all;
    // Bound by reference, because the addresses kept must be those of the table's own entries and
    // not of a loop copy.
    for (const PaletteFileFormat& format : paletteFileFormats()) {
        all.push_back(&format);
    }
    return all;
}

struct PaletteOutput {
    fs::path path;
    int palette = 0;
    const PaletteFileFormat* format = nullptr;
};

}  // namespace

void runPalettes(const PalettesRequest& request) {
    const std::vector<const PaletteFileFormat*> formats = chosenFormats(request.format);
    const std::vector<int>& palettes = request.palettes;
    const GameFolder game = readGameFolder(request.folder);
    const GameFileGuard guard = guardGameFolder(request.folder);
    const fs::path folder(request.output);
    const std::string named = "-o " + request.output;
    refuseOutputFolder(guard, folder, named);
    std::vector<PaletteOutput> files;
    for (const int palette : palettes) {
        for (const PaletteFileFormat* format : formats) {
            // Two palettes in three formats give six entries, grouped by palette.
            files.push_back({folder / paletteFileName(palette, *format), palette, format});
            refuseGameFileOutput(guard, files.back().path);
        }
    }
    makeOutputFolder(folder);
    // The palette files are one result: all are put in place, or none.
    const OutputFolder output(guard, folder, named);
    std::vector<OutputFile> written;
    for (const PaletteOutput& file : files) {
        // Each entry points at output, which must outlive the write below. The palette number
        // indexes game.palettes unchecked here, so the request must hold valid numbers.
        written.push_back({&output, file.path.filename().string(),
                           file.format->write(game.palettes[static_cast<std::size_t>(file.palette)], file.palette)});
    }
    writeOutputFiles(written);
}
