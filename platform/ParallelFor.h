// Work spread over the cores this process may use, for items that are each done on their own:
// the result never depends on which thread did an item or on how many threads there are.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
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

namespace detail {

// Threads kept for the whole process and lent to one parallel loop at a time: a loop that
// started threads of its own paid for their start, their stacks and their heaps' first pages
// on every call. The pool is never destroyed (its threads sleep through the exit).
class TWorkerPool {
 public:
  static TWorkerPool& Get() {
    static TWorkerPool* pool = new TWorkerPool;
    return *pool;
  }

  // Offers Job(Context) to up to Helpers pool threads; the caller then calls Wait. False
  // (nothing offered) while the pool serves another loop, a loop inside a loop, or in a forked
  // child.
  bool Start(std::size_t Helpers, void (*Job)(void*), void* Context) {
    std::lock_guard<std::mutex> lock(FLock);
    if (FTaken || FPid != ::getpid()) return false;
    FWorkers.reserve(Helpers);  // so that keeping a started thread cannot fail
    while (FWorkers.size() < Helpers) {
      auto worker = std::make_unique<TWorker>();
      try {
        worker->Thread = std::thread([this, w = worker.get(), seen = FGeneration] { Serve(*w, seen); });
      } catch (const std::system_error&) {
        break;  // fewer threads do the same work
      }
      FWorkers.push_back(std::move(worker));
    }
    FTaken = true;
    FJob = Job;
    FContext = Context;
    FOpen = std::min(Helpers, FWorkers.size());
    ++FGeneration;
    // Only as many threads as the loop can use are woken.
    for (std::size_t i = 0; i < FOpen; ++i) FWorkers[i]->Wake.notify_one();
    return true;
  }

  // Lets no further thread join the job and returns once every thread that joined it has
  // returned from it. A woken thread that has not begun yet is not waited for: the caller's
  // own share of the loop has done its items.
  void Wait() {
    std::unique_lock<std::mutex> lock(FLock);
    FOpen = 0;
    FDone.wait(lock, [this] { return FBusy == 0; });
    FTaken = false;
  }

 private:
  struct TWorker {
    std::condition_variable Wake;
    std::thread Thread;
  };

  TWorkerPool() = default;

  void Serve(TWorker& self, std::uint64_t seen) {
    std::unique_lock<std::mutex> lock(FLock);
    while (true) {
      self.Wake.wait(lock, [&] { return FGeneration != seen; });
      seen = FGeneration;
      if (FOpen == 0) continue;
      --FOpen;
      ++FBusy;
      void (*job)(void*) = FJob;
      void* context = FContext;
      lock.unlock();
      job(context);
      lock.lock();
      if (--FBusy == 0) FDone.notify_all();
    }
  }

  std::mutex FLock;
  std::condition_variable FDone;
  std::vector<std::unique_ptr<TWorker>> FWorkers;
  const pid_t FPid = ::getpid();
  std::uint64_t FGeneration = 0;
  bool FTaken = false;
  void (*FJob)(void*) = nullptr;
  void* FContext = nullptr;
  std::size_t FOpen = 0;  // threads that may still join the job
  std::size_t FBusy = 0;  // threads in the job
};

template <typename F>
void Invoke(void* f) {
  (*static_cast<F*>(f))();
}

// Offers Job to up to Helpers pool threads while the caller runs Own, and returns when all are
// done. A thread that has not begun Job when Own returns does not run it, and none does while
// the pool serves another loop: Own must do whatever the helpers leave.
template <typename J, typename O>
void RunBeside(std::size_t Helpers, J& Job, O&& Own) {
  TWorkerPool& pool = TWorkerPool::Get();
  // The helpers are waited for on every way out: they work on the caller's frame.
  struct TWait {
    TWorkerPool& Pool;
    const bool Started;
    ~TWait() {
      if (Started) Pool.Wait();
    }
  } wait{pool, pool.Start(Helpers, &Invoke<J>, &Job)};
  Own();
}

}  // namespace detail

// Calls Work(i) for every i in [0, Count), on up to UsableCores() threads, and returns when
// all are done; a thread takes Grain items at a time (a few light items per take are cheaper
// than threads that wait), and a thread helps only for every PerThread items (below that it
// costs more than it saves). Work(i) must touch nothing that another item touches. The first
// exception a call throws is rethrown here once every thread has stopped; items not yet begun
// are left.
template <typename F>
void ParallelFor(std::size_t Count, F&& Work, std::size_t Grain = 64, std::size_t PerThread = 256) {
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
  detail::RunBeside(threads - 1, run, run);
  if (error) std::rethrow_exception(error);
}

// Produce(i, slot) for every i in [0, Count) on the cores, and Consume(i, slot) on this thread
// in the order of i, as soon as item i is there; slot = i % Window names the buffer of an item,
// so no more than Window items are produced ahead of the one consumed. This thread produces
// items too while the next one is not there yet. When Produce throws for an item, the items
// before it are still consumed and its exception is rethrown here (the lowest such item's); when
// Consume throws, nothing more is consumed and its exception is rethrown; either way once every
// thread has stopped.
template <typename P, typename C>
void ParallelOrdered(std::size_t Count, std::size_t Window, P&& Produce, C&& Consume) {
  const std::size_t threads = std::min(UsableCores(), Count);
  if (threads <= 1 || Window < 2) {
    for (std::size_t i = 0; i < Count; ++i) {
      Produce(i, i % std::max<std::size_t>(Window, 1));
      Consume(i, i % std::max<std::size_t>(Window, 1));
    }
    return;
  }
  std::mutex lock;
  std::condition_variable arrived;  // the item the consumer waits for is there, or a failure
  std::condition_variable room;     // half the window is free again, or a failure
  std::vector<char> ready(Window, 0);
  std::size_t next = 0;
  std::size_t consumed = 0;
  std::size_t stop = Count;  // no item from here on is claimed: it failed to be produced
  std::exception_ptr stopError;
  std::size_t idle = 0;  // helpers waiting for room
  bool waiting = false;  // the consumer waits for item consumed
  bool failed = false;   // the consumer failed
  std::exception_ptr error;
  // Claims the next item when it is within the window and produces it; held is locked again
  // on return. False when there is no such item.
  auto produceNext = [&](std::unique_lock<std::mutex>& held) {
    if (failed || next >= stop || next >= consumed + Window) return false;
    const std::size_t i = next++;
    held.unlock();
    std::exception_ptr thrown;
    try {
      Produce(i, i % Window);
    } catch (...) {
      thrown = std::current_exception();
    }
    held.lock();
    if (thrown) {
      if (i < stop) {
        stop = i;
        stopError = thrown;
      }
      arrived.notify_all();
      room.notify_all();
      return true;
    }
    ready[i % Window] = 1;
    if (waiting && i == consumed) arrived.notify_one();
    return true;
  };
  // Waking a thread costs more than an item's work: helpers sleep until half the window is
  // free, and the consumer only for the item it needs.
  const std::size_t half = Window / 2;
  auto helper = [&] {
    std::unique_lock<std::mutex> held(lock);
    while (!failed && next < stop) {
      if (produceNext(held)) continue;
      ++idle;
      room.wait(held, [&] { return failed || next >= stop || next + half <= consumed + Window; });
      --idle;
    }
  };
  auto consumer = [&] {
    std::unique_lock<std::mutex> held(lock);
    for (std::size_t i = 0; i < Count; ++i) {
      const std::size_t slot = i % Window;
      while (!ready[slot] && i < stop) {
        if (produceNext(held)) continue;
        waiting = true;
        arrived.wait(held);
        waiting = false;
      }
      if (i >= stop) {
        error = stopError;
        break;
      }
      ready[slot] = 0;
      held.unlock();
      try {
        Consume(i, slot);
      } catch (...) {
        held.lock();
        error = std::current_exception();
        failed = true;
        room.notify_all();
        break;
      }
      held.lock();
      consumed = i + 1;
      if (idle > 0 && next + half == consumed + Window) room.notify_all();
    }
  };
  detail::RunBeside(threads - 1, helper, consumer);
  if (error) std::rethrow_exception(error);
}

}  // namespace vexa
