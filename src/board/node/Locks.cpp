#include "board/node/Locks.h"

#include <bit>

#include "platform/Ticks.h"

namespace {

// Attempts without yielding before a waiter starts to give its time slice
// away: two runs for the exclusive flag, one for each shared wait.
constexpr uint32_t kExclusiveFirstRun = 64000;
constexpr uint32_t kExclusiveSecondRun = 64001;
constexpr uint32_t kReaderDrainSpins = 64001;
constexpr uint32_t kSharedSpins = 64000;
// A shared waiter sleeps whole milliseconds once it has waited this long.
constexpr uint64_t kSharedPatienceMs = 256;

// Re-reads until bHolds() is false: yields at first, then sleeps 1 ms a try.
template <class TCondition>
void WaitWhile(TCondition bHolds)
{
    uint64_t nStart = 0;
    bool bSlept = false;
    while (bHolds()) {
        const uint64_t nNow = platform::GetTickCount64();
        if (!bSlept) {
            nStart = nNow;
            bSlept = true;
        }
        platform::SleepMs(nNow - nStart < kSharedPatienceMs ? 0 : 1);
    }
}

// Re-reads up to nSpins times without leaving the processor while bHolds().
template <class TCondition>
void SpinWhile(uint32_t nSpins, TCondition bHolds)
{
    for (uint32_t n = 0; n < nSpins && bHolds(); ++n) {
    }
}

} // namespace

namespace {

// Shard numbers of the live threads: a thread takes the lowest free number
// when it first counts and gives it back when it ends, so threads that run
// at the same time keep apart however many have come and gone.  Past 64 live
// threads numbers are shared in turn.  A number is given back with release
// and taken with acquire, so that its next owner starts from what the last
// one left in whatever the number keeps apart.
std::atomic<uint64_t> g_nShardsInUse{0};
std::atomic<uint32_t> g_nSharedTurn{0};

class TThreadShardNumber {
public:
    TThreadShardNumber()
    {
        uint64_t used = g_nShardsInUse.load(std::memory_order_relaxed);
        while (used != ~uint64_t{0}) {
            const int k = std::countr_one(used);
            if (g_nShardsInUse.compare_exchange_weak(used, used | (uint64_t{1} << k), std::memory_order_acquire,
                                                     std::memory_order_relaxed)) {
                m_nNumber = static_cast<uint32_t>(k);
                m_bOwned = true;
                return;
            }
        }
        m_nNumber = g_nSharedTurn.fetch_add(1, std::memory_order_relaxed) % 64;
    }
    ~TThreadShardNumber()
    {
        if (m_bOwned)
            g_nShardsInUse.fetch_and(~(uint64_t{1} << m_nNumber), std::memory_order_release);
    }
    TThreadShardNumber(const TThreadShardNumber&) = delete;
    TThreadShardNumber& operator=(const TThreadShardNumber&) = delete;

    uint32_t m_nNumber = 0;
    bool m_bOwned = false;
};

TThreadShardNumber& ThisThreadShardNumber()
{
    thread_local TThreadShardNumber number;
    return number;
}

} // namespace

uint32_t ThisThreadShard()
{
    return ThisThreadShardNumber().m_nNumber;
}

bool IsThisThreadShardOwned()
{
    return ThisThreadShardNumber().m_bOwned;
}

void TReadWriteSpinLock::EnterExclusive()
{
    const int32_t nThreadId = static_cast<int32_t>(platform::GetCurrentThreadId());
    // One attempt: true when the flag was won.  After a lost one, the caller
    // may be the holder already.
    auto bWon = [this]() { return m_nLocked.load() == 0 && m_nLocked.exchange(1) == 0; };
    uint32_t nAttempt = 0;
    for (;;) {
        if (bWon()) {
            m_nOwnerThreadId.store(nThreadId);
            break;
        }
        if (m_nOwnerThreadId.load() == nThreadId) {
            m_nRecursion.store(m_nRecursion.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            break;
        }
        if (++nAttempt > kExclusiveFirstRun + kExclusiveSecondRun)
            platform::SleepMs(0);
    }

    // Holding the flag (first time or again): wait until the readers inside
    // have left.  New readers stand back meanwhile.
    m_nExclusiveWaiting.fetch_add(1);
    if (m_nShared.load() > 0) {
        SpinWhile(kReaderDrainSpins, [this]() { return m_nShared.load() > 0; });
        while (m_nShared.load() > 0)
            platform::SleepMs(0);
    }
    m_nExclusiveWaiting.fetch_sub(1);
}

void TReadWriteSpinLock::EnterSharedSlow()
{
    const int32_t nThreadId = static_cast<int32_t>(platform::GetCurrentThreadId());
    const bool bFast = m_nExclusiveWaiting.load() + m_nLocked.load() == 0 ||
                       (m_nLocked.load() != 0 && m_nOwnerThreadId.load() == nThreadId);
    if (!bFast) {
        if (m_nExclusiveWaiting.load() > 0) {
            SpinWhile(kSharedSpins, [this]() { return m_nExclusiveWaiting.load() > 0; });
            WaitWhile([this]() { return m_nExclusiveWaiting.load() > 0; });
        }
        if (m_nLocked.load() != 0) {
            SpinWhile(kSharedSpins, [this]() { return m_nLocked.load() > 0; });
            WaitWhile([this]() { return m_nLocked.load() > 0; });
        }
    }
    m_nShared.fetch_add(1);
    if (m_nLocked.load() == 0 || m_nOwnerThreadId.load() == nThreadId)
        return;
    m_nShared.fetch_sub(1);
    EnterSharedAfterWriter(nThreadId);
}

void TReadWriteSpinLock::EnterSharedAfterWriter(int32_t nThreadId)
{
    // A writer took the flag while this reader counted itself in: step back
    // until it has gone, then count in again.
    for (;;) {
        WaitWhile([this]() { return m_nLocked.load() > 0; });
        m_nShared.fetch_add(1);
        if (m_nLocked.load() == 0 || m_nOwnerThreadId.load() == nThreadId)
            return;
        m_nShared.fetch_sub(1);
    }
}
