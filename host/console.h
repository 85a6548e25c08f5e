#pragma once
// Where standard input and output lead.

#include <string_view>

// Standard input is a regular file or a pipe.
bool keyboardRedirected();
// Standard output is not a terminal: a file, a pipe, /dev/null.
bool screenRedirected();
// Standard output and standard error lead to one and the same file.
bool errorStreamIsScreen();
// Writes all of `text` to the descriptor, unbuffered, going on after an
// interrupted write; gives up quietly where nothing is left to write to.
void writeWhole(int descriptor, std::string_view text);
// Writes to the console's error stream, unbuffered. On a terminal with the
// status line up, writeBelowStatusLine (host/status_line.h) starts it below.
void writeErrorStream(const char* text);
