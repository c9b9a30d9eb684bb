#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/SystemInfo.h"

namespace platform {

// Runs body(i) for every i in [nFirst, nLast), each exactly once, on up to
// nMaxConcurrency threads (0: one per logical processor), the calling thread
// among them.  Indexes are handed out in small ascending chunks.  The first
// exception thrown by a body stops the handing out; the bodies already
// running finish, and the exception is rethrown to the caller.
template <class TBody>
void ParallelFor(int64_t nFirst, int64_t nLast, unsigned nMaxConcurrency, TBody&& body)
{
    if (nLast <= nFirst)
        return;
    const uint64_t nCount = static_cast<uint64_t>(nLast - nFirst);
    if (nMaxConcurrency == 0)
        nMaxConcurrency = GetLogicalProcessorCount();
    const unsigned nThreads = static_cast<unsigned>(std::min<uint64_t>(std::max(1u, nMaxConcurrency), nCount));
    const uint64_t nChunk = std::clamp<uint64_t>(nCount / (uint64_t{nThreads} * 64), 1, 1024);

    std::atomic<uint64_t> nNext{0};
    std::atomic<bool> bFailed{false};
    std::exception_ptr error;
    std::mutex errorMutex;

    auto worker = [&]() {
        while (!bFailed.load(std::memory_order_relaxed)) {
            const uint64_t nBegin = nNext.fetch_add(nChunk, std::memory_order_relaxed);
            if (nBegin >= nCount)
                return;
            const uint64_t nEnd = std::min(nCount, nBegin + nChunk);
            try {
                for (uint64_t i = nBegin; i < nEnd && !bFailed.load(std::memory_order_relaxed); ++i)
                    body(nFirst + static_cast<int64_t>(i));
            } catch (...) {
                std::lock_guard lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                bFailed.store(true);
                return;
            }
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(nThreads - 1);
    try {
        for (unsigned i = 1; i < nThreads; ++i)
            threads.emplace_back(worker);
    } catch (...) {
        // Fewer threads than wished for: the ones running share the work.
    }
    worker();
    for (std::thread& thread : threads)
        thread.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace platform
