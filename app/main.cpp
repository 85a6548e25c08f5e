#include "app/command_loop.h"
#include "app/startup.h"
#include "host/keyboard.h"
#include "toolkit/command_line.h"

// With no arguments, the viewer: it reads no settings, and every file it uses
// is a fixed name in the current directory. Arguments mean the toolkit.
int main(int argc, char** argv) {
    if (argc > 1) {
        return runToolkit(argc, argv);
    }
    initKeyboard();
    startUp();
    commandLoop();
}
