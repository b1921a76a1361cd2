// What a batch command lets go of while it goes on: freed on a thread of its own, so that taking
// a large document apart does not hold up the command's next steps.
#pragma once

#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace vexa {

class TBackgroundRelease {
 public:
  TBackgroundRelease() = default;
  TBackgroundRelease(const TBackgroundRelease&) = delete;
  TBackgroundRelease& operator=(const TBackgroundRelease&) = delete;
  ~TBackgroundRelease() { Wait(); }
  // Takes held over and frees it on a thread; when no thread can be started it is freed here,
  // before this returns.
  template <typename T>
  void Free(T held) {
    try {
      FThreads.emplace_back([dropped = std::move(held)]() mutable { T gone(std::move(dropped)); });
    } catch (const std::exception&) {
      // No thread: its callable, with what it held, is gone already.
    }
  }
  // Returns once everything handed over is freed.
  void Wait() {
    for (std::thread& t : FThreads) t.join();
    FThreads.clear();
  }

 private:
  std::vector<std::thread> FThreads;
};

}  // namespace vexa
