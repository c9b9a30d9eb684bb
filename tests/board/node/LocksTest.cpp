#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "board/node/Locks.h"
#include "platform/Ticks.h"

namespace {

// Polls until the condition holds; the bound only keeps a broken lock from hanging the run.
template <class TCondition>
bool Eventually(TCondition bHolds)
{
    const uint64_t nStart = platform::GetTickCount64();
    while (!bHolds()) {
        if (platform::GetTickCount64() - nStart > 60000)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A negative check: the condition stays false for a while.  It can miss a
// fault, but never fails a sound lock.
template <class TCondition>
bool StaysFalse(TCondition bHolds)
{
    for (int i = 0; i < 20; ++i) {
        if (bHolds())
            return false;
        platform::SleepMs(1);
    }
    return !bHolds();
}

void ExpectFree(const TReadWriteSpinLock& lock)
{
    EXPECT_EQ(lock.m_nLocked.load(), 0);
    EXPECT_EQ(lock.m_nRecursion.load(), 0);
    EXPECT_EQ(lock.m_nExclusiveWaiting.load(), 0);
    EXPECT_EQ(lock.m_nShared.load(), 0);
    EXPECT_EQ(lock.m_nOwnerThreadId.load(), 0);
}

} // namespace

TEST(LocksTest, BytePrimitives)
{
    uint8_t byFlag = 0;
    EXPECT_EQ(AtomicTestAndSetByte(&byFlag), 0);
    EXPECT_EQ(byFlag, 1);
    EXPECT_EQ(AtomicTestAndSetByte(&byFlag, 1, std::memory_order_acquire, 4000), 1);
    AtomicStoreByte(&byFlag, 0);
    EXPECT_EQ(byFlag, 0);

    uint64_t nCounter = 12345;
    EXPECT_EQ(AtomicExchangePointer(&nCounter, uint64_t{0}), 12345u);
    EXPECT_EQ(nCounter, 0u);
    int nTarget = 0;
    int* pShared = nullptr;
    EXPECT_EQ(AtomicExchangePointer(&pShared, &nTarget), nullptr);
    EXPECT_EQ(pShared, &nTarget);

    TSpinFlag flag;
    EXPECT_EQ(AtomicTestAndSetByte(&flag), 0);
    EXPECT_TRUE(flag.IsHeld());
    EXPECT_FALSE(flag.TryAcquire());
    TSpinFlag copy(flag);
    EXPECT_FALSE(copy.IsHeld()) << "a copied record starts with its flag free";
    AtomicStoreByte(&flag, 0);
    EXPECT_FALSE(flag.IsHeld());
}

TEST(LocksTest, NoIncrementIsLostUnderAnyLock)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    TSpinFlag flag;
    TReadWriteSpinLock rwLock;
    platform::TCriticalSection section(4000);
    long nUnderFlag = 0, nUnderExclusive = 0, nUnderSection = 0;
    // Two copies that every writer changes together: a reader must never see them differ.
    long nLeft = 0, nRight = 0;
    std::atomic<long> nTorn{0};
    std::atomic<bool> bGo{false};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!bGo.load())
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                {
                    TSpinFlagGuard guard(flag);
                    ++nUnderFlag;
                }
                {
                    TCriticalSectionGuard guard(&section, true);
                    TCriticalSectionGuard again(&section, true); // the owner enters again
                    ++nUnderSection;
                }
                if ((i + t) % 4 == 0) {
                    TExclusiveSpinLockGuard guard(&rwLock);
                    ++nUnderExclusive;
                    ++nLeft;
                    {
                        TExclusiveSpinLockGuard again(&rwLock);
                        TSharedSpinLockGuard reading(&rwLock);
                        ++nRight;
                    }
                } else {
                    TSharedSpinLockGuard guard(&rwLock);
                    if (nLeft != nRight)
                        ++nTorn;
                }
            }
        });
    }
    bGo = true;
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(nUnderFlag, long{kThreads} * kRounds);
    EXPECT_EQ(nUnderSection, long{kThreads} * kRounds);
    EXPECT_EQ(nUnderExclusive, long{kThreads} * kRounds / 4);
    EXPECT_EQ(nLeft, nRight);
    EXPECT_EQ(nTorn.load(), 0);
    EXPECT_FALSE(flag.IsHeld());
    ExpectFree(rwLock);
}

TEST(LocksTest, ExclusiveTakenThreeTimesIsFreedOnlyByTheThirdRelease)
{
    TReadWriteSpinLock lock;
    auto first = std::make_unique<TExclusiveSpinLockGuard>(&lock);
    auto second = std::make_unique<TExclusiveSpinLockGuard>(&lock);
    auto third = std::make_unique<TExclusiveSpinLockGuard>(&lock);
    EXPECT_EQ(lock.m_nLocked.load(), 1);
    EXPECT_EQ(lock.m_nRecursion.load(), 2);
    EXPECT_EQ(lock.m_nOwnerThreadId.load(), static_cast<int32_t>(platform::GetCurrentThreadId()));

    std::atomic<bool> bReader{false}, bWriter{false};
    std::thread reader([&] {
        TSharedSpinLockGuard guard(&lock);
        bReader = true;
    });
    std::thread writer([&] {
        TExclusiveSpinLockGuard guard(&lock);
        bWriter = true;
    });
    EXPECT_TRUE(StaysFalse([&] { return bReader.load() || bWriter.load(); }));
    third.reset();
    EXPECT_TRUE(StaysFalse([&] { return bReader.load() || bWriter.load(); }));
    second.reset();
    EXPECT_EQ(lock.m_nRecursion.load(), 0);
    EXPECT_TRUE(StaysFalse([&] { return bReader.load() || bWriter.load(); }));
    first.reset();
    reader.join();
    writer.join();
    EXPECT_TRUE(bReader && bWriter);
    ExpectFree(lock);
}

TEST(LocksTest, OwnersSharedRequestReturnsAtOnce)
{
    TReadWriteSpinLock lock;
    {
        TExclusiveSpinLockGuard exclusive(&lock);
        {
            TSharedSpinLockGuard shared(&lock);
            EXPECT_EQ(lock.m_nShared.load(), 1);
            EXPECT_TRUE(lock.TryEnterSharedFast());
            EXPECT_EQ(lock.m_nShared.load(), 2);
            lock.LeaveShared();
        }
        EXPECT_EQ(lock.m_nShared.load(), 0);

        // Another thread's inline attempt backs out and leaves the count as it was.
        bool bOther = true;
        std::thread([&] { bOther = lock.TryEnterSharedFast(); }).join();
        EXPECT_FALSE(bOther);
        EXPECT_EQ(lock.m_nShared.load(), 0);
    }
    ExpectFree(lock);
}

TEST(LocksTest, WriterWaitsForReadersAndHoldsNewReadersBack)
{
    TReadWriteSpinLock lock;
    std::atomic<int> nReadersIn{0};
    std::atomic<bool> bReleaseReaders{false}, bReleaseWriter{false};
    std::atomic<bool> bWriterIn{false}, bLateReaderIn{false}, bWriterOutBeforeLateReader{false};

    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            TSharedSpinLockGuard guard(&lock);
            ++nReadersIn;
            while (!bReleaseReaders.load())
                std::this_thread::yield();
        });
    }
    ASSERT_TRUE(Eventually([&] { return nReadersIn.load() == 2; }));

    std::thread writer([&] {
        TExclusiveSpinLockGuard guard(&lock);
        bWriterIn = true;
        while (!bReleaseWriter.load())
            std::this_thread::yield();
        bWriterOutBeforeLateReader = !bLateReaderIn.load();
    });
    // The writer holds the flag and waits for the two readers.
    ASSERT_TRUE(Eventually([&] { return lock.m_nExclusiveWaiting.load() == 1; }));
    EXPECT_EQ(lock.m_nLocked.load(), 1);
    EXPECT_FALSE(bWriterIn);

    std::thread lateReader([&] {
        TSharedSpinLockGuard guard(&lock);
        bLateReaderIn = true;
    });
    EXPECT_TRUE(StaysFalse([&] { return bLateReaderIn.load() || bWriterIn.load(); }));

    bReleaseReaders = true;
    for (std::thread& reader : readers)
        reader.join();
    ASSERT_TRUE(Eventually([&] { return bWriterIn.load(); }));
    EXPECT_TRUE(StaysFalse([&] { return bLateReaderIn.load(); }));
    bReleaseWriter = true;
    writer.join();
    lateReader.join();
    EXPECT_TRUE(bWriterOutBeforeLateReader);
    ExpectFree(lock);
}

TEST(LocksTest, GuardsGiveTheirLockBackWhenAnExceptionPasses)
{
    TSpinFlag flag;
    TReadWriteSpinLock lock;
    platform::TCriticalSection section(4000);
    auto fail = [] { throw std::runtime_error("fault"); };

    EXPECT_THROW({ TSpinFlagGuard guard(flag); fail(); }, std::runtime_error);
    EXPECT_THROW({ TExclusiveSpinLockGuard a(&lock); TExclusiveSpinLockGuard b(&lock); fail(); }, std::runtime_error);
    EXPECT_THROW({ TSharedSpinLockGuard guard(&lock); fail(); }, std::runtime_error);
    EXPECT_THROW({ TCriticalSectionGuard guard(&section); fail(); }, std::runtime_error);

    EXPECT_FALSE(flag.IsHeld());
    ExpectFree(lock);
    bool bEntered = false;
    std::thread([&] {
        bEntered = section.TryEnter();
        if (bEntered)
            section.Leave();
    }).join();
    EXPECT_TRUE(bEntered);
}

TEST(LocksTest, CriticalSectionGuardLeavesOnlyWhatItEntered)
{
    platform::TCriticalSection section;
    auto bOtherCanEnter = [&] {
        bool bEntered = false;
        std::thread([&] {
            bEntered = section.TryEnter();
            if (bEntered)
                section.Leave();
        }).join();
        return bEntered;
    };

    section.Enter();
    {
        TCriticalSectionGuard notEntered(&section, false);
    }
    EXPECT_FALSE(bOtherCanEnter()) << "a guard built without entering left the section";
    {
        TCriticalSectionGuard guard(&section, true);
        guard.Leave();
        EXPECT_FALSE(bOtherCanEnter());
    }
    EXPECT_FALSE(bOtherCanEnter()) << "a guard left early left the section again";
    section.Leave();
    EXPECT_TRUE(bOtherCanEnter());
}

TEST(LocksTest, GuardsOfNoLockDoNothing)
{
    TExclusiveSpinLockGuard exclusive(nullptr);
    TSharedSpinLockGuard shared(nullptr);
    TCriticalSectionGuard section(nullptr, true);
}

// Threads alive at the same time count on shards of their own, however many
// threads came and went between their starts (a counter of 16 shards too).
TEST(LocksTest, LiveThreadsHaveShardsOfTheirOwn)
{
    constexpr int kThreads = 15;
    std::atomic<int> nArrived{0};
    std::atomic<bool> bGo{false};
    std::vector<uint32_t> shards(kThreads);
    std::vector<std::thread> threads;
    auto start = [&](int t) {
        threads.emplace_back([&, t]() {
            shards[t] = ThisThreadShard();
            nArrived.fetch_add(1);
            while (!bGo.load())
                std::this_thread::yield();
        });
    };
    start(0);
    for (int i = 0; i < 31; ++i)
        std::thread([]() { (void)ThisThreadShard(); }).join();
    for (int t = 1; t < kThreads; ++t)
        start(t);
    while (nArrived.load() < kThreads)
        std::this_thread::yield();
    bGo.store(true);
    for (auto& th : threads)
        th.join();
    std::vector<bool> seen(16);
    for (uint32_t s : shards) {
        ASSERT_LT(s, 64u);
        EXPECT_FALSE(seen[s % 16]) << "shard " << s % 16 << " twice";
        seen[s % 16] = true;
    }
}

// The table count's bound is never below the sum of the shards and passes it
// by less than a step a shard, whatever the threads added and took away;
// setting the total sets the bound to it.
TEST(LocksTest, TheCountsBoundHoldsTheSumOfTheShardsClosely)
{
    constexpr uint64_t kSlack = uint64_t{TShardedCount::kShards} * (TShardedCount::kRoomStep + 3);
    TShardedCount count;
    EXPECT_EQ(count.Bound(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < 15; ++t)
        threads.emplace_back([&count, t]() {
            for (int i = 0; i < 20000; ++i) {
                count.fetch_add(1 + (i + t) % 3, std::memory_order_relaxed);
                if (i % 1000 == 999)
                    count.fetch_sub(700);
            }
        });
    for (auto& th : threads)
        th.join();
    uint64_t nAdded = 0;
    for (int t = 0; t < 15; ++t)
        for (int i = 0; i < 20000; ++i)
            nAdded += 1 + (i + t) % 3;
    const uint64_t nSum = count.load();
    EXPECT_EQ(nSum, nAdded - 15u * 20u * 700u);
    EXPECT_GE(count.Bound(), nSum);
    EXPECT_LT(count.Bound() - nSum, kSlack);

    // More threads than shards, right after the rooms were reset: threads
    // that share a shard take its room at once.
    for (int round = 0; round < 20; ++round) {
        count.store(0);
        std::vector<std::thread> many;
        for (int t = 0; t < 40; ++t)
            many.emplace_back([&count]() {
                for (int i = 0; i < 300; ++i)
                    count.fetch_add(1, std::memory_order_relaxed);
            });
        for (auto& th : many)
            th.join();
        ASSERT_EQ(count.load(), 12000u);
        ASSERT_GE(count.Bound(), 12000u) << "round " << round;
    }

    count.store(12345);
    EXPECT_EQ(count.load(), 12345u);
    EXPECT_EQ(count.Bound(), 12345u);
    for (int i = 0; i < 1000; ++i) {
        count.fetch_add(1);
        ASSERT_GE(count.Bound(), count.load());
        ASSERT_LE(count.Bound() - count.load(), TShardedCount::kRoomStep + 1);
    }
}
