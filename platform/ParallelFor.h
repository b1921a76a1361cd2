// Work spread over the cores this process may use, for items that are each done on their own:
// the result never depends on which thread did an item or on how many threads there are.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vexa {

// The cores the process may run on (its affinity, as taskset sets it); at least 1.
inline std::size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

// Calls Work(i) for every i in [0, Count), on up to UsableCores() threads, and returns when
// all are done; a thread takes Grain items at a time (a few light items per take are cheaper
// than threads that wait), and a thread is started only for every PerThread items (below that
// it costs more than it saves). Work(i) must touch nothing that another item touches. The
// first exception a call throws is rethrown here once every thread has stopped; items not yet
// begun are left.
template <typename F>
void ParallelFor(std::size_t Count, F&& Work, std::size_t Grain = 64, std::size_t PerThread = 2048) {
  const std::size_t Chunk = std::max<std::size_t>(Grain, 1);
  const std::size_t threads = std::min(UsableCores(), Count / std::max<std::size_t>(PerThread, 1));
  if (threads <= 1) {
    for (std::size_t i = 0; i < Count; ++i) Work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  auto run = [&] {
    try {
      while (!failed.load(std::memory_order_relaxed)) {
        const std::size_t first = next.fetch_add(Chunk, std::memory_order_relaxed);
        if (first >= Count) break;
        const std::size_t last = std::min(Count, first + Chunk);
        for (std::size_t i = first; i < last; ++i) Work(i);
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(errorLock);
      if (!error) error = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // fewer threads do the same work
    }
  }
  run();
  for (std::thread& t : pool) t.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace vexa
