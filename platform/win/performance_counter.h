#pragma once
// QueryPerformanceCounter / QueryPerformanceFrequency over the monotonic clock.
#include <cstdint>

namespace win {

// Ticks of a clock that never goes back; `performance_frequency` ticks a second.
int64_t performance_counter();
int64_t performance_frequency();

}  // namespace win
