#pragma once
#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock; the 32-bit count wraps after about 49.7
// days, so compare two of them only by unsigned difference.
uint64_t GetTickCount64();
uint32_t GetTickCount();

// Sleeps for nMilliseconds; 0 gives the rest of the time slice to another
// ready thread and returns at once when there is none.
void SleepMs(uint32_t nMilliseconds);

} // namespace platform
