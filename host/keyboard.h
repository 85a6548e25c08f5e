#pragma once
// The keyboard as the program reads it, a key at a time: the type-ahead
// buffer (pc/type_ahead.h) filled from the window, the terminal or
// redirected input.

#include <string>

#include "pc/type_ahead.h"

// Chooses where keys come from: redirected standard input (a regular file or
// a pipe: one byte a key), else the window in the
// graphics stage and the terminal otherwise. Until it is called (as in the
// unit tests) keys come from the type-ahead buffer alone.
void initKeyboard();

// Returns at once with a key that is waiting; when none is, the idle viewer
// sleeps here until an event, a change of its data files or the window's
// idle wait ends it (up to half a second; a terminal or a pipe is looked at
// for 10 ms), so that the command loop never spins. "" when no key came;
// one character for an ordinary key; character 0 and the scan code for an
// extended key.
std::string pollKey();

// True once no key can ever come: redirected input used up, or no window,
// no terminal and no redirection at all.
bool keyInputEnded();

// Drops every key already typed.
void discardTypedKeys();

// A request to close the window: it reads as Esc once the keys typed before it
// are taken. It is kept apart from the buffer, so that neither a full buffer
// nor a discard of typed keys can lose it.
void requestWindowClose();
