#pragma once
// Keys from the terminal, for when no window takes them: raw, no echo, read
// without waiting. Terminals send characters and escape sequences rather than
// keys; they are turned back into the key words a PC keyboard would give.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Puts a terminal on standard input into raw, no-echo mode, to be restored at
// exit or on a fatal signal, and while the program is stopped (Ctrl+Z) until
// it is continued; false when standard input is no terminal. Programs run
// meanwhile share it in that mode.
bool enterRawTerminal();
// Puts the terminal back as it was before enterRawTerminal; endProgram calls
// it, and it runs at exit and on a fatal signal anyway. Harmless when the
// terminal was never changed.
void restoreTerminal();
// Lends the terminal to a program the viewer runs and waits for (the command
// interpreter), as a shell gives it to the job in the foreground: first the
// modes the user had, before the program starts, so that whatever it prompts
// for is typed into them; then, once its process group is known, the
// foreground, so that it can read, and Ctrl+Z and Ctrl+C typed meanwhile reach
// it. lendTerminal is false, with nothing changed, when the viewer has no raw
// terminal in the foreground (keys piped in, a background job);
// giveTerminalTo is false while the viewer is not in the foreground.
bool lendTerminal();
bool giveTerminalTo(int processGroup);
// The foreground back to the viewer's group, still in the user's modes, while
// the program is stopped with it.
void holdLentTerminal();
// The viewer's group in the foreground again, and the terminal raw; nothing
// when it was not lent, or was taken back already. Safe in a signal handler.
void takeTerminalBack();
// True while keys can come from the terminal.
bool terminalKeysAvailable();

// Queues the keys the terminal holds into the type-ahead buffer, waiting at
// most waitMs for the first of them, and a moment more for what may follow an
// Esc; an escape sequence that the bytes end inside stays pending until its
// final byte comes, in this call or a later one.
void readTerminalKeys(int waitMs);
// Reads and drops whatever the terminal holds.
void discardTerminalInput();
