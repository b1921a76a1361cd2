// What a batch command lets go of is freed on another thread, and the command waits for it
// before it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/BackgroundRelease.h"

namespace vexa {
namespace {

// Notes the thread that frees it; takes a while, as a large document does.
struct TSlowToFree {
  std::atomic<int>& Freed;
  std::thread::id& FreedOn;
  ~TSlowToFree() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FreedOn = std::this_thread::get_id();
    ++Freed;
  }
};

TEST(BackgroundRelease, FreesOnAnotherThreadAndIsWaitedFor) {
  std::atomic<int> freed{0};
  std::thread::id first, second;
  {
    TBackgroundRelease release;
    release.Free(std::make_shared<TSlowToFree>(freed, first));
    release.Wait();
    EXPECT_EQ(freed, 1);
    EXPECT_NE(first, std::this_thread::get_id());
    // Whatever is still being freed when the command ends is waited for.
    release.Free(std::make_unique<TSlowToFree>(freed, second));
  }
  EXPECT_EQ(freed, 2);
  EXPECT_NE(second, std::this_thread::get_id());
}

}  // namespace
}  // namespace vexa
