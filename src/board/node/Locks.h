#pragma once
#include <atomic>
#include <cassert>
#include <cstdint>
#include <type_traits>

#include "platform/CriticalSection.h"
#include "platform/ThreadId.h"

// Locks shared by all search threads.  Each primitive below is one locked
// read-modify-write with a full barrier.

class TSpinFlag;

// Sets the byte to 1 and returns its previous value.  Further arguments, which
// some callers pass (value, memory order, spin limit), are ignored.
template <class... TIgnored>
inline uint8_t AtomicTestAndSetByte(uint8_t* pByte, TIgnored&&...)
{
    static_assert(sizeof...(TIgnored) <= 3);
    return std::atomic_ref<uint8_t>(*pByte).exchange(1);
}

template <class... TIgnored>
inline uint8_t AtomicTestAndSetByte(std::atomic<uint8_t>* pByte, TIgnored&&...)
{
    static_assert(sizeof...(TIgnored) <= 3);
    return pByte->exchange(1);
}

inline void AtomicStoreByte(uint8_t* pByte, uint8_t byValue)
{
    std::atomic_ref<uint8_t>(*pByte).exchange(byValue);
}

inline void AtomicStoreByte(std::atomic<uint8_t>* pByte, uint8_t byValue)
{
    pByte->exchange(byValue);
}

// Stores a 64-bit value (a counter or a pointer) and returns the one it replaced.
template <class T>
inline T AtomicExchangePointer(T* pWord, T value)
{
    static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>);
    return std::atomic_ref<T>(*pWord).exchange(value);
}

template <class T>
inline T AtomicExchangePointer(std::atomic<T>* pWord, T value)
{
    static_assert(sizeof(T) == 8);
    return pWord->exchange(value);
}

// A one-byte busy-wait lock for a few reads and writes of the record that holds
// it; never held across anything that can block, never taken twice by one
// thread.  0 is free.  A copy of a record starts with its flag free.
class TSpinFlag {
public:
    TSpinFlag() = default;
    TSpinFlag(const TSpinFlag&) noexcept {}
    TSpinFlag& operator=(const TSpinFlag&) noexcept { return *this; }

    void Acquire()
    {
        // Only spins: the holder keeps it for a few instructions.  The plain
        // read keeps waiters off the cache line's ownership.
        for (;;) {
            if (m_byFlag.load(std::memory_order_relaxed) == 0 && m_byFlag.exchange(1) == 0)
                return;
        }
    }
    bool TryAcquire() { return m_byFlag.exchange(1) == 0; }
    void Release() { m_byFlag.exchange(0); }
    bool IsHeld() const { return m_byFlag.load(std::memory_order_relaxed) != 0; }

    std::atomic<uint8_t>* GetByte() { return &m_byFlag; }

private:
    std::atomic<uint8_t> m_byFlag{0};
};
static_assert(sizeof(TSpinFlag) == 1);

template <class... TIgnored>
inline uint8_t AtomicTestAndSetByte(TSpinFlag* pFlag, TIgnored&&...)
{
    static_assert(sizeof...(TIgnored) <= 3);
    return pFlag->GetByte()->exchange(1);
}

inline void AtomicStoreByte(TSpinFlag* pFlag, uint8_t byValue)
{
    pFlag->GetByte()->exchange(byValue);
}

// Holds a spin flag for its scope.
class TSpinFlagGuard {
public:
    explicit TSpinFlagGuard(TSpinFlag& flag) : m_pFlag(&flag) { flag.Acquire(); }
    ~TSpinFlagGuard()
    {
        if (m_pFlag)
            m_pFlag->Release();
    }
    // Gives the flag back before the scope ends.
    void Release()
    {
        if (m_pFlag)
            m_pFlag->Release();
        m_pFlag = nullptr;
    }
    TSpinFlagGuard(const TSpinFlagGuard&) = delete;
    TSpinFlagGuard& operator=(const TSpinFlagGuard&) = delete;

private:
    TSpinFlag* m_pFlag;
};

// This thread's shard number (0 to 63), distinct among the threads alive
// at the same time while there are at most 64.
uint32_t ThisThreadShard();
// Whether no other live thread has this thread's shard number: false only
// for threads that took a number past 64 live ones.  A thread that owns its
// number sees everything its number's last owner wrote before it ended.
bool IsThisThreadShardOwned();

// This thread's shard among kShards, kept for the thread's life; while no
// more threads live than there are shards, each has its own.
template <int kShards>
int ThisThreadShardOf()
{
    thread_local const int nShard = static_cast<int>(ThisThreadShard() % kShards);
    return nShard;
}

// A count that many threads raise and lower often and few read: one shard
// per group of threads, each on its own cache lines, so threads counting at
// once never write one line together.  Reads sum the shards.  A store sets
// the total and is made while no other thread counts (under a table's
// exclusive lock).  Every operation is sequentially consistent unless told.
//
// With kBounded, a bound is kept beside the shards that is never below their
// sum, for a caller that compares the count with a limit often: summing
// there would read every thread's line each time, and take it from the
// thread that writes it next.  A shard takes room under the bound in steps,
// so the bound's line changes once in many additions, and a caller far from
// its limit reads only that line.  Like the shards, the bound is exact when
// no two threads count at once.
template <class T, int kShardCount, bool kBounded = false>
class TShardedCounter {
public:
    static constexpr int kShards = kShardCount;
    // The room a shard takes at once.  Once no thread counts, the bound is
    // the sum plus the rooms left: less than kRoomStep plus the largest
    // addition a shard while each thread has a shard of its own, and a
    // step more for each thread that covered a shard it shares.
    static constexpr T kRoomStep = 256;

    T load(std::memory_order order = std::memory_order_seq_cst) const
    {
        T n = 0;
        for (const TShard& shard : m_shards)
            n += shard.m_n.load(order);
        return n;
    }
    void store(T n)
    {
        for (TShard& shard : m_shards) {
            shard.m_n.store(0);
            if constexpr (kBounded)
                shard.m_nRoom.store(0);
        }
        m_shards[0].m_n.store(n);
        if constexpr (kBounded)
            m_nBound.store(n);
    }
    void fetch_add(T n, std::memory_order order = std::memory_order_seq_cst)
    {
        TShard& shard = m_shards[ThisThreadShardOf<kShards>()];
        if constexpr (kBounded) {
            // The room is taken in one step, and a thread that takes it below
            // 0 covers what it took, so threads sharing the shard never leave
            // it short.  The bound grows before the count.
            if (shard.m_nRoom.fetch_sub(n, std::memory_order_relaxed) < static_cast<int64_t>(n)) {
                m_nBound.fetch_add(uint64_t{kRoomStep} + n);
                shard.m_nRoom.fetch_add(int64_t{kRoomStep} + n, std::memory_order_relaxed);
            }
        }
        shard.m_n.fetch_add(n, order);
    }
    // The bound loses what the count loses, so its room over the sum stays.
    void fetch_sub(T n, std::memory_order order = std::memory_order_seq_cst)
    {
        m_shards[ThisThreadShardOf<kShards>()].m_n.fetch_sub(n, order);
        if constexpr (kBounded)
            m_nBound.fetch_sub(n);
    }
    // Not below the sum (but for additions under way on other threads).
    uint64_t Bound() const
        requires kBounded
    {
        return m_nBound.load(std::memory_order_relaxed);
    }

private:
    // Two lines a shard: the processor fetches lines in pairs.
    struct alignas(128) TShard {
        std::atomic<T> m_n{0};
        // What the shard may still add under the bound; below 0 only while
        // the thread that took it there has not covered it yet.
        std::atomic<int64_t> m_nRoom{0};
    };
    TShard m_shards[kShards];
    alignas(128) std::atomic<uint64_t> m_nBound{0};
};

// The readers inside a reader/writer lock: a reader counts itself in and
// out on its thread's shard only, and a writer sums the shards after it has
// raised its flag.
using TShardedReaderCount = TShardedCounter<int32_t, 32>;
// Entries of a register table, raised by stores on many threads and compared
// with the register's limit before every store.
using TShardedCount = TShardedCounter<uint32_t, 16, true>;

// A reader/writer lock that spins first and then yields.  The exclusive holder
// may enter again, exclusively or shared; a thread that holds it shared never
// asks for it exclusively.  Not fair, no time-out.  Taken through the guards
// below; hot readers may use TryEnterSharedFast inline with the same release.
class TReadWriteSpinLock {
public:
    TReadWriteSpinLock() = default;
    TReadWriteSpinLock(const TReadWriteSpinLock&) = delete;
    TReadWriteSpinLock& operator=(const TReadWriteSpinLock&) = delete;

    void EnterExclusive();
    void LeaveExclusive()
    {
        // Only the holder writes the recursion count and the owner.
        const int32_t nRecursion = m_nRecursion.load(std::memory_order_relaxed);
        if (nRecursion != 0) {
            m_nRecursion.store(nRecursion - 1, std::memory_order_relaxed);
            return;
        }
        m_nOwnerThreadId.store(0);
        m_nLocked.exchange(0);
    }

    void EnterShared()
    {
        if (m_nExclusiveWaiting.load() + m_nLocked.load() == 0) {
            // No writer in sight; one that came meanwhile is not this thread.
            m_nShared.fetch_add(1);
            if (m_nLocked.load() == 0)
                return;
            m_nShared.fetch_sub(1);
            EnterSharedAfterWriter(static_cast<int32_t>(platform::GetCurrentThreadId()));
            return;
        }
        EnterSharedSlow();
    }
    // The inline reader's attempt: counts itself in and keeps the count when
    // no other thread holds the lock exclusively.  On false nothing is held.
    bool TryEnterSharedFast()
    {
        m_nShared.fetch_add(1);
        if (m_nLocked.load() == 0 || m_nOwnerThreadId.load() == static_cast<int32_t>(platform::GetCurrentThreadId()))
            return true;
        m_nShared.fetch_sub(1);
        return false;
    }
    void LeaveShared() { m_nShared.fetch_sub(1); }

    // Exclusive flag, extra exclusive holds of the owner, exclusive holders
    // waiting for the readers to leave, owner's thread id, readers inside.
    std::atomic<int32_t> m_nLocked{0};
    std::atomic<int32_t> m_nRecursion{0};
    std::atomic<int32_t> m_nExclusiveWaiting{0};
    std::atomic<int32_t> m_nOwnerThreadId{0};
    TShardedReaderCount m_nShared;

private:
    void EnterSharedSlow();
    void EnterSharedAfterWriter(int32_t nThreadId);
};

class TExclusiveSpinLockGuard {
public:
    explicit TExclusiveSpinLockGuard(TReadWriteSpinLock* pLock) : m_pLock(pLock)
    {
        if (m_pLock)
            m_pLock->EnterExclusive();
    }
    ~TExclusiveSpinLockGuard()
    {
        if (m_pLock)
            m_pLock->LeaveExclusive();
    }
    TExclusiveSpinLockGuard(const TExclusiveSpinLockGuard&) = delete;
    TExclusiveSpinLockGuard& operator=(const TExclusiveSpinLockGuard&) = delete;

private:
    TReadWriteSpinLock* m_pLock;
};

class TSharedSpinLockGuard {
public:
    explicit TSharedSpinLockGuard(TReadWriteSpinLock* pLock) : m_pLock(pLock)
    {
        if (m_pLock)
            m_pLock->EnterShared();
    }
    ~TSharedSpinLockGuard()
    {
        if (m_pLock)
            m_pLock->LeaveShared();
    }
    TSharedSpinLockGuard(const TSharedSpinLockGuard&) = delete;
    TSharedSpinLockGuard& operator=(const TSharedSpinLockGuard&) = delete;

private:
    TReadWriteSpinLock* m_pLock;
};

// Holds a critical section that belongs to someone else for its scope, unless
// it was built without entering or left early.
class TCriticalSectionGuard {
public:
    explicit TCriticalSectionGuard(platform::TCriticalSection* pSection, bool bEnter = true) : m_pSection(pSection)
    {
        if (bEnter && m_pSection) {
            m_pSection->Enter();
            m_nCount = 1;
        }
    }
    ~TCriticalSectionGuard()
    {
        if (m_nCount > 0) {
            --m_nCount;
            m_pSection->Leave();
        }
    }
    // Leaves the section early; only while the guard holds it.
    void Leave()
    {
        assert(m_nCount > 0);
        if (m_nCount > 0) {
            --m_nCount;
            m_pSection->Leave();
        }
    }
    TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
    TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
    int32_t m_nCount = 0;
    platform::TCriticalSection* m_pSection;
};
