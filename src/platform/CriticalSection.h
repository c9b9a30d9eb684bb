#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {

// A recursive lock for sections that may block or run long: the owner may
// enter again and must leave as often as it entered.  A waiter first retries
// nSpinCount times on the processor before it blocks in the kernel.
class TCriticalSection {
public:
    explicit TCriticalSection(uint32_t nSpinCount = 0) : m_nSpinCount(nSpinCount) {}
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;

    void Enter()
    {
        const uint32_t nSpins = m_nSpinCount.load(std::memory_order_relaxed);
        for (uint32_t n = 0; n < nSpins; ++n)
            if (m_mutex.try_lock())
                return;
        m_mutex.lock();
    }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

    void SetSpinCount(uint32_t nSpinCount) { m_nSpinCount.store(nSpinCount, std::memory_order_relaxed); }
    uint32_t GetSpinCount() const { return m_nSpinCount.load(std::memory_order_relaxed); }

    // Lockable, so that std::lock_guard and std::unique_lock work too.
    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
    std::atomic<uint32_t> m_nSpinCount;
};

} // namespace platform
