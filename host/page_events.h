#pragma once
// The web page's side of the window and the terminal: keys the page queued
// as the browser delivered them, and waits that hand the browser its turn.
// Only the page's back ends (window_web.cpp, terminal_web.cpp) use it.

// Takes the keys the page has queued: into the type-ahead buffer when
// `wanted`, else they are dropped.
void takePageKeys(bool wanted);

// While the program waits for a key: lets the browser run (draw, deliver
// events) for at most waitMs, less when a key comes meanwhile.
void waitForPageEvent(int waitMs);
// While the program is busy: lets the browser show what was drawn.
void yieldToPage();
