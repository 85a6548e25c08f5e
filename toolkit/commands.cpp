#include "toolkit/commands.h"

std::vector<RegisteredCommand> registerCommands(CLI::App& app, CommandRequests& requests) {
    return {
        {Command::list, addListCommand(app, requests.list)},
        {Command::exportSprites, addExportCommand(app, requests.exportSprites)},
        {Command::palettes, addPalettesCommand(app, requests.palettes)},
        {Command::sheet, addSheetCommand(app, requests.sheet)},
        {Command::importSprites, addImportCommand(app, requests.importSprites)},
        {Command::importPalette, addPaletteImportCommand(app, requests.importPalette)},
    };
}

void runCommand(Command command, const CommandRequests& requests) {
    switch (command) {
        case Command::list: return runList(requests.list);
        case Command::exportSprites: return runExport(requests.exportSprites);
        case Command::palettes: return runPalettes(requests.palettes);
        case Command::sheet: return runSheet(requests.sheet);
        case Command::importSprites: return runImport(requests.importSprites);
        case Command::importPalette: return runPaletteImport(requests.importPalette);
    }
}
