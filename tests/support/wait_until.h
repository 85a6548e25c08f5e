#pragma once
// The one way a test waits for what another process does: the condition
// polled every few milliseconds until it holds or the patience runs out.

#include <chrono>
#include <thread>

// True once the condition holds; false when it did not within `patience`.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
