#pragma once
// The command interpreter stand-in but its process: `/C <line>` in, the
// status of the program the line names out. The `command` program's main()
// calls it, and so does the web page, which runs the line in-process.
//
// The line is split into words on blanks and never handed to a shell: no
// quoting, redirection or variables, just as the viewer's one line needs.

#include <span>
#include <string>

// `arguments` are those after the program's name: "/C" (or "/c"), then the
// line as one argument or as several.
int runCommandSwitch(std::span<const std::string> arguments);
