#include "app/command_loop.h"
#include "app/startup.h"
#include "host/keyboard.h"

// The viewer reads no settings and takes no arguments: every file it uses
// is a fixed name in the current directory. `mok2dump` with no command
// hands over to it.
int main() {
    initKeyboard();
    startUp();
    commandLoop();
}
