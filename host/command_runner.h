#pragma once
// Running another program, as DOS's EXEC does through the command interpreter.

#include <string_view>

// Runs `COMSPEC /C commandLine` (or this project's own `command` beside the
// executable when COMSPEC is unset) and waits for it; the status is not read.
void runCommand(std::string_view commandLine);
