/*
 * Loops on pollKey, testing for ended input only after an empty poll.
 */
#include "host/key_wait.h"

#include "host/keyboard.h"

void waitForAnyKey() {
    while (pollKey().empty()) {
        if (keyInputEnded()) {
            return;
        }
    }
}
