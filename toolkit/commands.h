#pragma once
// The toolkit's commands: the one place where each is registered with the
// command line and run. A new command adds its request, its sub-command and
// its run here.

#include <vector>

#include <CLI/CLI.hpp>

#include "toolkit/export_command.h"
#include "toolkit/import_command.h"
#include "toolkit/list_command.h"
#include "toolkit/palettes_command.h"
#include "toolkit/sheet_command.h"

enum class Command { list, exportSprites, palettes, sheet, importSprites, importPalette };

// What the command line asked of each command.
struct CommandRequests {
    ListRequest list;
    ExportRequest exportSprites;
    PalettesRequest palettes;
    SheetRequest sheet;
    ImportRequest importSprites;
    PaletteImportRequest importPalette;
};

struct RegisteredCommand {
    Command command;
    CLI::App* subcommand;
};

std::vector<RegisteredCommand> registerCommands(CLI::App& app, CommandRequests& requests);

// Throws UsageError or ToolError.
void runCommand(Command command, const CommandRequests& requests);
