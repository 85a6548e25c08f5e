/*
 * Hands the one request that belongs to the chosen command to its run function and leaves the
 * others unread. The switch has no default, so compilers can warn when a new Command lacks a case.
 */
#include "toolkit/commands.h"

void runCommand(Command command, const CommandRequests& requests) {
    switch (command) {
        case Command::list: return runList(requests.list);
        case Command::exportSprites: return runExport(requests.exportSprites);
        case Command::palettes: return runPalettes(requests.palettes);
        case Command::sheet: return runSheet(requests.sheet);
        case Command::importSprites: return runImport(requests.importSprites);
        case Command::importPalette: return runPaletteImport(requests.importPalette);
        case Command::watch: return runWatch(requests.watch);
    }
}
