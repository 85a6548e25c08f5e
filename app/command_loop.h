#pragma once
#include <string_view>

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

// The command of the first key-table row that the key text matches.
ViewerCommand matchKeyTable(std::string_view keyText);

// One pass: poll the keyboard without waiting and carry out the key's command.
// Ends the program when the redirected keyboard input is used up.
void runCommandPass();

// Everything after start-up. Never returns: Esc or a failure ends the program.
[[noreturn]] void commandLoop();
