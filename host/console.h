#pragma once
// Where standard input and output lead.

#include <string_view>

// Standard input is a regular file or a pipe.
bool keyboardRedirected();
// Standard output is not a terminal: a file, a pipe, /dev/null.
bool screenRedirected();
// Standard output and standard error lead to one and the same file.
bool errorStreamIsScreen();
// Writes to the console's error stream, unbuffered.
void writeErrorStream(const char* text);
// Writes to the console's output stream, unbuffered: only for what is written
// whole and at once, never mixed with buffered output still pending.
void writeOutputStream(std::string_view text);
