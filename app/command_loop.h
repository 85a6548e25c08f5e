#pragma once
// The viewer's keys, one table: what each does and its line in the key panel.

#include <string_view>
#include <vector>

enum class ViewerCommand {
    nextSprite,
    previousSprite,
    tenSpritesBack,
    tenSpritesAhead,
    firstSprite,
    lastSprite,
    dumpSprite,
    dumpAllSprites,
    changePalette,
    quit,
    none,
};

// The key panel's lines, one for each row of the key table, in its order.
std::vector<std::string_view> keyHelpLines();

// The command of the first key-table row that the key text matches.
ViewerCommand matchKeyTable(std::string_view keyText);

// One pass: poll the keyboard (which sleeps a while when no key is waiting,
// host/keyboard.h) and carry out the key's command.
// Ends the program when the redirected keyboard input is used up.
void runCommandPass();

// Everything after start-up. Never returns: Esc or a failure ends the program.
[[noreturn]] void commandLoop();
