#pragma once
#include <cstdint>

namespace platform {

namespace detail {
uint32_t ReadKernelThreadId();
inline thread_local uint32_t t_nThreadId = 0;
} // namespace detail

// The calling thread's id: non-zero and unique among the live threads of the
// machine (the kernel's thread id), so it can mark the owner of a lock.
inline uint32_t GetCurrentThreadId()
{
    uint32_t nId = detail::t_nThreadId;
    if (nId == 0) [[unlikely]]
        detail::t_nThreadId = nId = detail::ReadKernelThreadId();
    return nId;
}

} // namespace platform
