#include "app/command_loop.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "host/keyboard.h"
#include "host/preview_handover.h"

// The viewer reads no settings and takes no arguments: every file it uses
// is a fixed name in the current directory. `mok2dump` with no command
// hands over to it; `mok2dump --mod` hands it a preview of mods as well.
int main(int argc, char** argv) {
    modPreview = takePreviewHandover(argc, argv);
    initKeyboard();
    startUp();
    commandLoop();
}
