#pragma once
// The program folder of the web page, in its in-memory file system: the
// viewer, `command` and `diet` side by side, as in the build folder, each a
// file that names the program compiled into the page (dos/rules/in_page_program.h).
// The running program lies there, for the DOS stand-ins to find their neighbours.

// Makes the folder and its files, and gives the process the file-creation
// mask a shell would (emscripten starts with one that masks every bit);
// false when the file system refuses.
bool installPagePrograms();
