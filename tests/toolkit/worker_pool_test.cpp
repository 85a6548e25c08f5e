// The pool that export and import share their work among.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "toolkit/commands/worker_pool.h"

namespace {

// Runs shareWork with 0, 1, 7 and 1000 items and counts the calls for each index in atomics, since
// callbacks may run at once; the counts are read after it returns.
TEST(WorkerPool, EveryIndexIsWorkedOnceWhateverTheCount) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        std::vector<std::atomic<int>> calls(count);
        shareWork(count, [&calls](std::size_t n) {
            ++calls[n];
            return true;
        });
        for (std::size_t n = 0; n < count; ++n) {
            EXPECT_EQ(calls[n], 1) << "index " << n << " of " << count;
        }
    }
}

}  // namespace
