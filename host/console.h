#pragma once
// Where standard input and output lead.

#include <string_view>

// Standard input is a regular file or a pipe.
bool keyboardRedirected();
// Standard output is not a terminal: a file, a pipe, /dev/null.
bool screenRedirected();
// Standard output and standard error lead to one and the same file.
bool errorStreamIsScreen();
// Writes to the console's error stream, unbuffered. On a terminal with the
// status line up, writeBelowStatusLine (host/status_line.h) starts it below.
void writeErrorStream(const char* text);
