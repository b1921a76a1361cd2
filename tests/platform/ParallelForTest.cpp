// The parallel loops on the process's worker threads: every item once, ordered consumption from
// reused slots, failures stopping the rest and reaching the caller, loops inside loops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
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

}  // namespace
}  // namespace vexa
