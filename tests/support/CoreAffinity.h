// The cores a test may run on and the first of them alone, for checks that work spread over the
// cores gives the same result on one core as on all.
#pragma once

#include <sched.h>

struct TCoreSets {
  cpu_set_t All;
  cpu_set_t One;
};

// False when the affinity cannot be read.
inline bool ReadCoreSets(TCoreSets& sets) {
  if (sched_getaffinity(0, sizeof sets.All, &sets.All) != 0) return false;
  CPU_ZERO(&sets.One);
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &sets.All)) {
      CPU_SET(c, &sets.One);
      break;
    }
  }
  return true;
}
