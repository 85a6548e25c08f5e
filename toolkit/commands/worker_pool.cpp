/*
 * Calls work for the indexes below count on several threads, the caller's among them, and returns
 * once all have finished. A false result stops new indexes from being started; calls already
 * running complete.
 */
#include "toolkit/commands/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void shareWork(std::size_t count, const std::function<bool(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    const auto worker = [&] {
        // The atomic increment gives each index to one thread only.
        for (std::size_t n = next++; n < count && !stopped; n = next++) {
            if (!work(n)) {
                stopped = true;
            }
        }
    };
    // hardware_concurrency may return 0 when the number is unknown.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = static_cast<int>(std::min<std::size_t>(std::min(cores, mostWorkers), count));
    std::vector<std::thread> helpers;
    for (int t = 1; t < workers; ++t) {
        try {
            helpers.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones started do the work
        }
    }
    worker();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}
