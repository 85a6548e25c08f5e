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
// True while keys can come from the terminal.
bool terminalKeysAvailable();

// Queues the keys the terminal holds into the type-ahead buffer, waiting at
// most waitMs for the first of them, and a moment more for what may follow an
// Esc; an escape sequence that the bytes end inside stays pending until its
// final byte comes, in this call or a later one.
void readTerminalKeys(int waitMs);
// Reads and drops whatever the terminal holds.
void discardTerminalInput();

// Bytes a terminal sent that are no whole key yet: an Esc, or the start of an
// escape sequence whose rest is still on its way.
struct TerminalKeyDecoder {
    std::string pending;
};

// The key words of the bytes a terminal sent, after what was pending:
// characters as the keys that type them, and the xterm and Linux console
// sequences of the cursor keys, Home/End, PgUp/PgDn, Ins/Del and F1-F12.
// Only "ESC [" and "ESC O" start a sequence; Esc before anything else is the
// Esc key, then that key. A sequence the bytes end inside is kept pending, so
// no part of it is ever taken as a key. Unknown sequences and non-ASCII bytes
// give nothing.
std::vector<std::uint16_t> decodeTerminalBytes(TerminalKeyDecoder& decoder, std::string_view bytes);
// Whether what is pending is more than an Esc: "ESC [" or "ESC O" and
// perhaps more, a sequence that only its final byte (or a byte that cannot
// be in it) ends.
bool sequenceBegun(const TerminalKeyDecoder& decoder);
// When no more bytes follow: a pending lone Esc is the Esc key; the start of
// a sequence whose rest never came gives nothing.
std::vector<std::uint16_t> finishTerminalBytes(TerminalKeyDecoder& decoder);
