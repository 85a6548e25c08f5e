#include "toolkit/commands/worker_pool.h"

// The page has one thread (no shared memory between workers without special
// server headers): every piece is worked here, in order.
void shareWork(std::size_t count, const std::function<bool(std::size_t)>& work) {
    for (std::size_t n = 0; n < count; ++n) {
        if (!work(n)) {
            return;
        }
    }
}
