#include "app/command_loop.h"
#include "app/startup.h"
#include "host/keyboard.h"

// The program takes no arguments and reads no settings: every file it uses
// is a fixed name in the current directory.
int main() {
    initKeyboard();
    startUp();
    CommandLoop();
}
