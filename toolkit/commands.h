#pragma once
// The toolkit's commands and what each is asked. A new command adds its
// request and its run here, and its sub-command in command_line.cpp.

#include "toolkit/export_command.h"
#include "toolkit/import_command.h"
#include "toolkit/list_command.h"
#include "toolkit/palettes_command.h"
#include "toolkit/sheet_command.h"
#include "toolkit/watch_command.h"

enum class Command { list, exportSprites, palettes, sheet, importSprites, importPalette, watch };

// What the command line asked of each command.
struct CommandRequests {
    ListRequest list;
    ExportRequest exportSprites;
    PalettesRequest palettes;
    SheetRequest sheet;
    ImportRequest importSprites;
    PaletteImportRequest importPalette;
    WatchRequest watch;
};

// Throws UsageError or ToolError.
void runCommand(Command command, const CommandRequests& requests);
