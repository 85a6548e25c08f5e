/*
 * Puts one palette file into the game folder's palette bank and reports the result. importPalette
 * reads the file before it takes the folder's lock, so a file that can't be read fails without
 * touching the folder; it then plans and commits a one-palette edit under that lock. Notes go to
 * stderr, and runPaletteImport turns the outcome into one line on stdout.
 */
#include "toolkit/commands/import_palette_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "formats/game/game_file_names.h"
#include "formats/game/message_text.h"
#include "formats/game/palette_bank_file.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/import/game_edit.h"
#include "toolkit/import/palette_import.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

PaletteImportOutcome importPalette(const PaletteImportRequest& request) {
    const std::string& label = request.file;
    const PaletteFromFile taken = readPaletteForImport(request.file, label);
    for (const std::string& note : taken.notes) {
        std::fprintf(stderr, "%s: %s\n", printable(label).c_str(), note.c_str());
    }
    const FolderLock lock(request.folder);
    removeLeftTemporaries(lock);
    GameEdit edit;
    edit.command = "import-palette";
    // No earlier record goes with the edit, unlike in editOfResult of mod_commands.cpp, which also
    // passes the palette its edit was made against.
    edit.palettes.push_back({request.palette, taken.record, std::nullopt});
    const GameEditPlan plan = planGameEdit(lock, edit);
    const PaletteChange& change = plan.palettes.front();
    if (!change.note.empty()) {
        std::fprintf(stderr, "%s: %s\n", label.c_str(), change.note.c_str());
    }
    PaletteImportOutcome outcome;
    outcome.changedColours = change.changedColours;
    // No file to update means no commit, and `written` stays empty, which runPaletteImport takes
    // as the sign that nothing changed.
    if (plan.update.files.empty()) {
        return outcome;
    }
    outcome.written = commitGameEdit(lock, plan).front();
    return outcome;
}

void runPaletteImport(const PaletteImportRequest& request) {
    const PaletteImportOutcome outcome = importPalette(request);
    if (outcome.written.empty()) {
        std::printf("nothing changed: palette %d already has these colours; nothing was written\n", request.palette);
        return;
    }
    std::printf("wrote palette %d into %s: %s changed\n", request.palette, printable(outcome.written).c_str(),
                plural(std::size_t(outcome.changedColours), "colour", "colours").c_str());
}
