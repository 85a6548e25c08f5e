#pragma once
// The few threads a command shares its independent pieces of work among:
// export's sprites, import's pictures.

#include <cstddef>
#include <functional>

// The most threads any command starts: its work waits on the file system
// as much as on the processor, and more would only contend.
inline constexpr int mostWorkers = 8;

// Calls `work` once for each index below `count`, each thread (this one among
// them, no more than the processor's cores) taking the next index, until all
// are done or a call returns false; then returns. `work` must not throw:
// nothing may leave a worker thread. Where no more threads can be started,
// the ones started do the work.
void shareWork(std::size_t count, const std::function<bool(std::size_t)>& work);
