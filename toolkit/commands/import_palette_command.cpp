#include "toolkit/commands/import_palette_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "formats/game_file_names.h"
#include "formats/palette_bank_file.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/game_files/plural.h"
#include "toolkit/game_files/tool_error.h"
#include "toolkit/import/palette_import.h"

namespace fs = std::filesystem;

PaletteImportOutcome importPalette(const PaletteImportRequest& request) {
    const std::string& label = request.file;
    const PaletteFromFile taken = readPaletteForImport(request.file, label);
    for (const std::string& note : taken.notes) {
        std::fprintf(stderr, "%s: %s\n", label.c_str(), note.c_str());
    }
    const fs::path folder(request.folder);
    const FolderLock lock(folder);
    removeLeftTemporaries(lock);
    const std::optional<fs::path> bank = findInFolder(folder, paletteBankFileName);
    if (!bank) {
        throw ToolError((folder / paletteBankFileName).string() + ": no palette file in the folder");
    }
    refuseReadOnly(*bank);
    const GameFileContent read = readGameFile(*bank);
    const std::vector<std::uint8_t>& before = read.bytes;
    const std::vector<std::uint8_t> after = withPaletteRecord(before, request.palette, taken.record);
    PaletteImportOutcome outcome;
    // A short bank reads as zeros past its end, as the viewer reads it.
    outcome.changedColours =
        changedColourCount(paletteBankFromBytes(before)[std::size_t(request.palette)], taken.record);
    if (after == before) {
        return outcome;
    }
    GameFilesUpdate update;
    addReplacement(update, *bank, read, after);
    commitGameFiles(lock, update);
    outcome.written = update.report.front();
    return outcome;
}

void runPaletteImport(const PaletteImportRequest& request) {
    const PaletteImportOutcome outcome = importPalette(request);
    if (outcome.written.empty()) {
        std::printf("nothing changed: palette %d already has these colours; nothing was written\n", request.palette);
        return;
    }
    std::printf("wrote palette %d into %s: %s changed\n", request.palette, outcome.written.c_str(),
                plural(std::size_t(outcome.changedColours), "colour", "colours").c_str());
}
