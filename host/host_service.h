#pragma once
// Pacing between the program, which polls without pause, and the host, which
// must not spin: frames are built from the card only when something changed,
// at most once a display refresh, and the window's events are taken in while
// long commands run, so that it stays live and keys typed meanwhile wait.

// At graphics mode: serves the window (if one opened) and the screen dump.
void startHostService(bool windowOpen);
void stopHostService();

// For the display operations: a clock read, and pump + present when due.
void serviceHost();
// For pollKey, before it looks at the type-ahead buffer: takes in events and
// presents a frame that is due.
void pollHost();
// For pollKey when no key is waiting: waits for the next window event (or a
// wake-up, see wakeHostWait) or frame, at most mostWaitMs and at most the
// window's own idle wait. Never waits without a window.
void idleHost(int mostWaitMs);
