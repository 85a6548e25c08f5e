// The viewer in the web page. The page puts the chosen folder's game files in
// the current directory of its in-memory file system, or asks for the demo
// folder (`--demo`), made there by the demo maker; then the viewer runs as it
// does natively with no arguments.

#include <emscripten.h>

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/command_loop.h"
#include "app/startup.h"
#include "demo/demo_folder.h"
#include "dos/rules/exit_status.h"
#include "dos/rules/mok2_version.h"
#include "formats/game/game_file_names.h"
#include "host/console.h"
#include "host/keyboard.h"
#include "host/page_programs.h"
#include "sprites/catalogue.h"

namespace {

// The page reads a file of the chosen folder only when it is one of these:
// a folder may hold others of any size.
EM_ASYNC_JS(void, readPageGameFile, (const char* name), { await Module.page.readGameFile(UTF8ToString(name)); });

void readPageGameFiles() {
    for (const std::string_view name : {decompressorFileName, spriteArchiveFileName, paletteBankFileName}) {
        readPageGameFile(std::string(name).c_str());
    }
}

bool makeDemoHere() {
    try {
        SpriteCatalogue catalogue;
        buildCatalogue(catalogue);
        demo::makeDemoFolder(".", catalogue, demo::OtherFiles::replace);
        return true;
    } catch (const std::exception& error) {
        writeErrorStream((std::string(programName) + ": cannot make the demo folder: " + error.what() + "\n").c_str());
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!installPagePrograms()) {
        writeErrorStream((std::string(programName) + ": cannot set up the page's program folder\n").c_str());
        return exitCode(ExitStatus::failure);
    }
    const bool demo = argc > 1 && std::string_view(argv[1]) == "--demo";
    if (demo && !makeDemoHere()) {
        return exitCode(ExitStatus::failure);
    }
    if (!demo) {
        readPageGameFiles();
    }
    initKeyboard();
    startUp();
    commandLoop();
}
