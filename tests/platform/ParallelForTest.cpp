// The parallel loops on the process's worker threads: every item once, ordered consumption from
// reused slots, failures stopping the rest and reaching the caller, loops inside loops, loops
// from several threads at once, and no more threads than the process's cores allow.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ParallelFor.h"

namespace vexa {
namespace {

// Item i's content, long enough that a slot overwritten too early shows.
std::string ItemText(std::size_t i) { return std::string(1 + i % 97, static_cast<char>('a' + i % 26)) + std::to_string(i); }

TEST(ParallelOrdered, ConsumesEveryItemInOrderFromItsSlot) {
  struct TCase {
    std::size_t Count, Window;
  };
  for (const TCase c : {TCase{0, 4}, TCase{1, 4}, TCase{3, 8}, TCase{5000, 2}, TCase{5000, 3}, TCase{20000, 32}}) {
    SCOPED_TRACE(testing::Message() << c.Count << " items, window " << c.Window);
    std::vector<std::string> slots(c.Window);
    std::vector<std::size_t> consumed;
    ParallelOrdered(
        c.Count, c.Window, [&](std::size_t i, std::size_t slot) { slots[slot] = ItemText(i); },
        [&](std::size_t i, std::size_t slot) {
          ASSERT_EQ(slots[slot], ItemText(i));
          consumed.push_back(i);
        });
    ASSERT_EQ(consumed.size(), c.Count);
    for (std::size_t i = 0; i < c.Count; ++i) ASSERT_EQ(consumed[i], i);
  }
}

TEST(ParallelOrdered, AFailureStopsTheRestAndReachesTheCaller) {
  for (const bool inProduce : {true, false}) {
    SCOPED_TRACE(inProduce ? "produce fails" : "consume fails");
    std::size_t last = 0;
    EXPECT_THROW(ParallelOrdered(
                     100000, 8,
                     [&](std::size_t i, std::size_t) {
                       if (inProduce && i == 700) throw std::runtime_error("item 700");
                     },
                     [&](std::size_t i, std::size_t) {
                       if (!inProduce && i == 700) throw std::runtime_error("item 700");
                       last = i;
                     }),
                 std::runtime_error);
    EXPECT_EQ(last, 699u);
  }
  // The threads are free again for the next loop.
  std::atomic<std::size_t> sum{0};
  ParallelFor(100000, [&](std::size_t i) { sum += i; });
  EXPECT_EQ(sum, std::size_t{100000} * 99999 / 2);
}

TEST(ParallelFor, EveryItemOnceAlsoInALoopInsideALoop) {
  constexpr std::size_t Outer = 3000, Inner = 600;
  std::vector<std::atomic<int>> seen(Outer * Inner);
  ParallelFor(Outer, [&](std::size_t i) { ParallelFor(Inner, [&](std::size_t j) { ++seen[i * Inner + j]; }, 16, 16); }, 4, 4);
  for (const std::atomic<int>& s : seen) ASSERT_EQ(s, 1);
  EXPECT_THROW(ParallelFor(50000, [](std::size_t i) {
    if (i == 30000) throw std::runtime_error("item 30000");
  }),
               std::runtime_error);
}

TEST(ParallelFor, ManyShortLoopsFromSeveralThreadsDoEveryItemOnce) {
  // Short loops one after another leave threads woken for one loop to come in during the next;
  // callers on other threads meanwhile find the pool taken and run their loops themselves.
  constexpr std::size_t Callers = 3, Loops = 400, Items = 300;
  std::vector<std::thread> callers;
  std::vector<std::size_t> wrong(Callers, 0);
  for (std::size_t c = 0; c < Callers; ++c) {
    callers.emplace_back([&wrong, c] {
      std::vector<std::atomic<int>> seen(Items);
      for (std::size_t loop = 0; loop < Loops; ++loop) {
        if (loop % 2 == 0) {
          ParallelFor(Items, [&](std::size_t i) { ++seen[i]; }, 4, 8);
        } else {
          std::size_t next = 0;
          ParallelOrdered(
              Items, 4, [&](std::size_t i, std::size_t) { ++seen[i]; },
              [&](std::size_t i, std::size_t) { wrong[c] += i != next++; });
        }
        for (std::atomic<int>& s : seen) wrong[c] += s.exchange(0) != 1;
      }
    });
  }
  for (std::thread& t : callers) t.join();
  for (std::size_t c = 0; c < Callers; ++c) EXPECT_EQ(wrong[c], 0u) << "caller " << c;
}

TEST(ParallelFor, UsesNoMoreThreadsThanTheCoresTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
  for (const std::size_t allowed : {std::size_t{1}, std::size_t{2}}) {
    if (cpus.size() < allowed) continue;
    SCOPED_TRACE(testing::Message() << allowed << " cores");
    cpu_set_t few;
    CPU_ZERO(&few);
    for (std::size_t k = 0; k < allowed; ++k) CPU_SET(cpus[k], &few);
    ASSERT_EQ(sched_setaffinity(0, sizeof few, &few), 0);
    EXPECT_EQ(UsableCores(), allowed);
    std::mutex lock;
    std::set<std::thread::id> workers;
    std::vector<std::atomic<int>> seen(20000);
    ParallelFor(seen.size(), [&](std::size_t i) {
      ++seen[i];
      const std::lock_guard<std::mutex> hold(lock);
      workers.insert(std::this_thread::get_id());
    }, 1, 1);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const std::atomic<int>& s) { return s == 1; }));
    EXPECT_LE(workers.size(), allowed);
    if (allowed == 1) {
      EXPECT_EQ(*workers.begin(), std::this_thread::get_id());
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
}  // namespace vexa
