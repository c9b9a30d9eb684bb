#include "platform/Ticks.h"

#include <chrono>
#include <thread>

#include <sched.h>

namespace platform {

uint64_t GetTickCount64()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t GetTickCount()
{
    return static_cast<uint32_t>(GetTickCount64());
}

void SleepMs(uint32_t nMilliseconds)
{
    if (nMilliseconds == 0)
        sched_yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

} // namespace platform
