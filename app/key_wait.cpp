/*
 * Polls until a key arrives or redirected keyboard input runs out.
 */
#include "app/key_wait.h"

#include "platform/keyboard.h"

void waitForAnyKey() {
    while (pollKey().empty()) {
        if (keyInputEnded()) {
            return;
        }
    }
}
