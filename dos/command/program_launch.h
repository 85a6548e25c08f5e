#pragma once
// Starting the native tool that stands for the DOS program a command line
// found. Natively the interpreter's process becomes the tool; in the web page
// a tool compiled into the page runs in-process. Either way the words are the
// command line's own, the first one the program's name.

#include <string>
#include <vector>

#include "dos/rules/exit_status.h"

// The program's status; a program that cannot be started says "Bad command
// or file name" and gives ExitStatus::notFound.
int launchProgram(const std::string& program, const std::vector<std::string>& words);

void sayBadCommand();
