#include "host/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "host/console.h"
#include "host/host_service.h"
#include "host/host_window.h"
#include "host/terminal.h"
#include "pc/key_mapping.h"
#include "pc/type_ahead.h"

namespace {

enum class KeySource {
    typeAheadOnly,  // until initKeyboard: the unit tests type into the buffer
    redirected,     // standard input is a file or a pipe: one byte a key
    host,           // the window while there is one, else the terminal
};

struct KeyboardState {
    KeySource source = KeySource::typeAheadOnly;
    bool redirectedInputEnded = false;
    bool closeRequested = false;
};
KeyboardState keyboard;

// How long a terminal read may wait for a key when none is waiting: short
// enough to look instant, long enough that an idle key wait does not spin.
constexpr int terminalIdleWaitMs = 10;
// The same for a pipe whose writer has not written yet; with a window open,
// the longest the window's wait may keep a key the pipe brings waiting.
constexpr int pipeIdleWaitMs = 10;

std::string nextTypedKey() {
    std::uint16_t word = 0;
    if (typeAheadPop(word)) {
        return keyText(word);
    }
    if (keyboard.closeRequested) {
        keyboard.closeRequested = false;
        return keyText(escapeKeyWord);
    }
    return {};
}

bool keysWaiting() { return !typeAheadEmpty() || keyboard.closeRequested; }

// One byte of redirected input as a one-character key text.
std::string readRedirectedKey() {
    if (keyboard.redirectedInputEnded) {
        return {};
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int waitMs = hostWindowOpen() ? 0 : pipeIdleWaitMs;
    if (poll(&input, 1, waitMs) <= 0) {
        idleHost(pipeIdleWaitMs);  // a pipe whose writer is slow: nothing yet
        return {};
    }
    char byte = 0;
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1) {
        return std::string(1, byte);
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        keyboard.redirectedInputEnded = true;
    }
    return {};
}

}  // namespace

void initKeyboard() {
    keyboard = KeyboardState{};
    if (keyboardRedirected()) {
        keyboard.source = KeySource::redirected;
        setHostKeysWanted(false);
        return;
    }
    keyboard.source = KeySource::host;
    setHostKeysWanted(true);
    enterRawTerminal();
}

std::string pollKey() {
    pollHost();
    if (std::string text = nextTypedKey(); !text.empty()) {
        return text;
    }
    switch (keyboard.source) {
    case KeySource::typeAheadOnly: return {};
    case KeySource::redirected: {
        std::string text = readRedirectedKey();
        return text.empty() ? nextTypedKey() : text;
    }
    case KeySource::host:
        if (hostWindowOpen()) {
            idleHost(hostIdleWaitMs());
        } else {
            readTerminalKeys(terminalIdleWaitMs);
        }
        return nextTypedKey();
    }
    return {};
}

bool keyInputEnded() {
    switch (keyboard.source) {
    case KeySource::typeAheadOnly: return false;
    case KeySource::redirected: return keyboard.redirectedInputEnded && !keysWaiting();
    case KeySource::host: return !keysWaiting() && !hostWindowOpen() && !terminalKeysAvailable();
    }
    return false;
}

void discardTypedKeys() {
    // A request to close the window is no typed key: it stays.
    pumpHostEvents();
    if (keyboard.source == KeySource::host) {
        discardTerminalInput();
    }
    typeAheadClear();
}

void requestWindowClose() { keyboard.closeRequested = true; }
