// The viewer in the web page. The page puts the chosen folder's files in the
// current directory of its in-memory file system, or asks for the demo
// folder (`--demo`), made there by the demo maker; then the viewer runs as it
// does natively with no arguments.

#include <exception>
#include <string>
#include <string_view>

#include "app/command_loop.h"
#include "app/startup.h"
#include "demo/demo_folder.h"
#include "mok2_version.h"
#include "host/console.h"
#include "host/keyboard.h"
#include "host/page_programs.h"
#include "sprites/catalogue.h"

namespace {

constexpr int failed = 1;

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
        return failed;
    }
    if (argc > 1 && std::string_view(argv[1]) == "--demo" && !makeDemoHere()) {
        return failed;
    }
    initKeyboard();
    startUp();
    CommandLoop();
}
