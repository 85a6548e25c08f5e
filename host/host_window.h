#pragma once
// The seam to the window back end: SDL2 natively, the page's canvas in the
// web page (window_web.cpp). Only host/ uses it: the display opens and closes
// the window, the pacing presents frames and pumps events, the keyboard takes
// the keys those events bring.

#include <string>

#include "pc/screen_image.h"

// Opens the window. False, with a one-line reason, where no display can be
// opened; the program then runs without a window.
bool openHostWindow(std::string& reason);
void closeHostWindow();
bool hostWindowOpen();

// Takes in the pending window events: keys go to the type-ahead buffer
// (unless keys come from elsewhere), Alt+Enter switches full screen, and a
// request to close the window is queued as Esc.
void pumpHostEvents();
// Waits at most waitMs for a window event, then takes in all that are pending.
void waitForHostEvent(int waitMs);
// Whether window keys go to the type-ahead buffer; not when keys are read
// from redirected input.
void setHostKeysWanted(bool wanted);

// Shows this picture of the screen, scaled and letterboxed.
void presentHostFrame(const ScreenImage& image);
// True when the window must be drawn again though the screen is unchanged
// (it was uncovered, resized or switched to full screen).
bool hostWindowNeedsRedraw();
// The time between two refreshes of the display the window is on.
int hostRefreshPeriodUs();
// How long an idle viewer may sleep before it looks at the window's events
// again, when no frame is due.
int hostIdleWaitMs();
// Ends the wait for a window event now, from any thread (where no window is
// open, does nothing): the viewer then looks at what else it waits for.
void wakeHostWait();
