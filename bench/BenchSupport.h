// Wall time and peak memory, as every benchmark reports them.
#pragma once

#include <sys/resource.h>

#include <chrono>

namespace vexa::bench {

using Clock = std::chrono::steady_clock;

// Seconds since from.
inline double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Peak resident memory of this process so far, KiB.
inline long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace vexa::bench
