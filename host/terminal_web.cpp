// The terminal back end in the web page: the page's text screen shows what
// the program writes on its standard streams, and its keys are the page's
// keys, taken as a window's are, so no escape sequence has to be decoded.
#include "host/terminal.h"

#include "host/page_events.h"
#include "pc/type_ahead.h"

bool enterRawTerminal() { return true; }

void restoreTerminal() {}

bool terminalKeysAvailable() { return true; }

// A key wakes the wait at once, so it need not be short as a terminal's poll is.
constexpr int pageKeyWaitMs = 1000;

void readTerminalKeys(int) {
    takePageKeys(true);
    if (typeAheadEmpty()) {
        waitForPageEvent(pageKeyWaitMs);
        takePageKeys(true);
    }
}

// Keys are dropped before a prompt (the fatal report's): the browser is let
// deliver those still on their way, so that they are dropped too.
void discardTerminalInput() {
    yieldToPage();
    takePageKeys(false);
}
