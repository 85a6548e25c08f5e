// Keys from the browser, named by position (pc/key_codes.h), through the same
// two table steps of pc/key_mapping.h as the window's keys.
#include "host/page_events.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

#include "pc/key_codes.h"
#include "pc/key_mapping.h"
#include "pc/type_ahead.h"

namespace {

// The modifier bits as the page packs them with the key.
enum ModifierBit { shiftBit = 1, ctrlBit = 2, altBit = 4, numLockBit = 8, capsLockBit = 16 };

constexpr int codeBufferSize = 32;

// The oldest key the page queued: its code into `code`, and the layout's
// letter (0 for none) shifted left by 8 over the modifier bits; -1 when none.
EM_JS(int, takeQueuedPageKey, (char* code, int size), {
    const key = Module.page.takeKey();
    if (!key) return -1;
    stringToUTF8(key.code, code, size);
    return key.letter << 8 | key.modifiers;
});

EM_ASYNC_JS(void, waitInPage, (int waitMs), { await Module.page.wait(waitMs); });
EM_ASYNC_JS(void, yieldInPage, (), { await Module.page.yield(); });

}  // namespace

void takePageKeys(bool wanted) {
    std::array<char, codeBufferSize> code{};
    for (int packed = takeQueuedPageKey(code.data(), codeBufferSize); packed >= 0;
         packed = takeQueuedPageKey(code.data(), codeBufferSize)) {
        if (!wanted) {
            continue;
        }
        HostKey key;
        key.usage = usageOfKeyCode(code.data());
        key.layoutLetter = static_cast<char>(packed >> 8);
        key.modifiers.shift = (packed & shiftBit) != 0;
        key.modifiers.ctrl = (packed & ctrlBit) != 0;
        key.modifiers.alt = (packed & altBit) != 0;
        key.modifiers.numLock = (packed & numLockBit) != 0;
        key.modifiers.capsLock = (packed & capsLockBit) != 0;
        // Alt+Enter is the window's full-screen switch; the page leaves that to the browser.
        if (togglesFullScreen(key)) {
            continue;
        }
        // Auto-repeat comes in as further presses, as the keyboard's typematic does.
        if (const std::uint16_t word = keyWordFor(key); word != noKeyWord) {
            typeAheadPush(word);
        }
    }
}

void waitForPageEvent(int waitMs) { waitInPage(waitMs); }

void yieldToPage() { yieldInPage(); }
