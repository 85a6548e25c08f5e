#pragma once
// Where standard input and output lead.

// Standard input is a regular file or a pipe.
bool keyboardRedirected();
// Standard output is a regular file or a pipe.
bool screenRedirected();
// Writes to the console's error stream, unbuffered.
void writeErrorStream(const char* text);
