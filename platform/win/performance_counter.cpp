/*
 * Reads the monotonic clock as one 64-bit count of nanoseconds, hence the fixed frequency of
 * 1000000000.
 */
#include "platform/win/performance_counter.h"

#include <ctime>

namespace win {

int64_t performance_counter() {
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t performance_frequency() { return 1000000000; }

}  // namespace win
