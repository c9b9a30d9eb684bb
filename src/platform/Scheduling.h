#pragma once
#include <cstdint>

namespace platform {

// Thread priorities and process priority classes keep the values that problems
// and settings store; on Linux both become the nice value of each thread.
enum TThreadPriority : int {
    THREAD_PRIORITY_IDLE = -15,
    THREAD_PRIORITY_LOWEST = -2,
    THREAD_PRIORITY_BELOW_NORMAL = -1,
    THREAD_PRIORITY_NORMAL = 0,
    THREAD_PRIORITY_ABOVE_NORMAL = 1,
    THREAD_PRIORITY_HIGHEST = 2,
    THREAD_PRIORITY_TIME_CRITICAL = 15,
};

enum TProcessPriorityClass : uint32_t {
    NORMAL_PRIORITY_CLASS = 0x20,
    IDLE_PRIORITY_CLASS = 0x40,
    HIGH_PRIORITY_CLASS = 0x80,
    REALTIME_PRIORITY_CLASS = 0x100,
    BELOW_NORMAL_PRIORITY_CLASS = 0x4000,
    ABOVE_NORMAL_PRIORITY_CLASS = 0x8000,
};

// The nice value (-20 … 19) of a thread of the given priority in a process of
// the given class.  An unknown priority counts as normal, an unknown class as
// the normal class.
int NiceValueFor(uint32_t nPriorityClass, int nThreadPriority);

// Gives the thread (a kernel thread id, 0 = the calling thread) the priority
// within the current process class.  False when the system refuses, as it
// does when an unprivileged user asks for more than the thread has.
bool SetThreadPriorityById(uint32_t nThreadId, int nThreadPriority);

// The class of the process; setting it moves every thread of the process by
// the difference between the old and the new class.  False when some thread
// could not be moved (the others keep their new value).
uint32_t GetProcessPriorityClass();
bool SetProcessPriorityClass(uint32_t nPriorityClass);

// Bit i stands for processor i (the first 64 only).  The system mask holds the
// processors online; the process mask those the process may run on.
bool GetProcessAffinityMask(uint64_t& processMask, uint64_t& systemMask);
// Moves every thread of the process to the processors of the mask; fails for
// an empty mask or one with processors outside the system mask.
bool SetProcessAffinityMask(uint64_t processMask);

} // namespace platform
