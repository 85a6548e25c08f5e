#pragma once
// Keys from the terminal, for when no window takes them: raw, no echo, read
// without waiting. Terminals send characters and escape sequences rather than
// keys; they are turned back into the key words a PC keyboard would give.

#include <cstdint>
#include <string_view>
#include <vector>

// Puts a terminal on standard input into raw, no-echo mode, to be restored at
// exit or on a fatal signal; false when standard input is no terminal.
bool enterRawTerminal();
// A program run meanwhile gets the terminal in the mode it had before, so
// that it can read lines and echo as usual; keys typed ahead are kept.
void lendTerminal();
void takeTerminalBack();
// Puts the terminal back as it was before enterRawTerminal; endProgram calls
// it, and it runs at exit and on a fatal signal anyway. Harmless when the
// terminal was never changed.
void restoreTerminal();
// True while keys can come from the terminal.
bool terminalKeysAvailable();

// Queues the keys the terminal holds into the type-ahead buffer, waiting at
// most waitMs for the first of them.
void readTerminalKeys(int waitMs);
// Reads and drops whatever the terminal holds.
void discardTerminalInput();

// The key words of the bytes a terminal sent: characters as the keys that
// type them, and the xterm and Linux console sequences of the cursor keys,
// Home/End, PgUp/PgDn, Ins/Del and F1-F12; a lone Esc is Esc, and Esc before
// a character is Alt with it. Unknown sequences and non-ASCII bytes give nothing.
std::vector<std::uint16_t> decodeTerminalBytes(std::string_view bytes);
// True when the bytes end with an Esc or an unfinished escape sequence, so
// that more of it may still be on its way.
bool endsInsideEscapeSequence(std::string_view bytes);
