// The node count that each thread adds to in its own slot: the sum a reader
// sees, with bulk changes and resets beside the threads' counting.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "search/runtime/NodeCounter.h"

// More threads than slots, so that some share one, each taking back part
// of what it counted as a quicker-mate probe does: no count is lost.
TEST(NodeCounter, SumsEveryThreadsCountsExactly)
{
    TNodeCounter counter;
    counter.store(1000);
    constexpr int kThreads = TNodeCounter::kSlots + 6, kEach = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                counter.CountOne();
                if (i % 10 == 9)
                    counter.fetch_sub(3);
            }
            counter.fetch_add(7);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter.load(), 1000u + uint64_t{kThreads} * (kEach - 3 * (kEach / 10) + 7));
}

// Taking back more than the shared word holds (the counts sit in the
// slots) leaves the right sum; a store or exchange replaces it whole.
TEST(NodeCounter, BulkChangesAndResetsKeepTheSum)
{
    TNodeCounter counter;
    for (int i = 0; i < 10; ++i)
        counter.CountOne();
    counter.fetch_sub(4);
    EXPECT_EQ(counter.load(), 6u);
    counter.fetch_add(3);
    EXPECT_EQ(static_cast<uint64_t>(counter), 9u);
    EXPECT_EQ(counter.exchange(0), 9u);
    EXPECT_EQ(counter.load(), 0u);
    counter.CountOne();
    counter = 55;
    EXPECT_EQ(counter.load(), 55u);
}

// A thread that counts for long and one that starts after a level's worth
// of threads came and went: the two never add to one slot while both live.
TEST(NodeCounter, ThreadsAliveTogetherCountInSlotsOfTheirOwn)
{
    TNodeCounter counter;
    std::atomic<unsigned> nFirst{TNodeCounter::kSlots};
    std::atomic<bool> bDone{false};
    std::thread first([&] {
        counter.CountOne();
        nFirst.store(TNodeCounter::SlotOfThisThread());
        while (!bDone.load())
            std::this_thread::yield();
    });
    while (nFirst.load() == TNodeCounter::kSlots)
        std::this_thread::yield();
    for (unsigned i = 0; i + 1 < TNodeCounter::kSlots; ++i)
        std::thread([&] { counter.CountOne(); }).join();
    unsigned nLater = 0;
    std::thread([&] {
        counter.CountOne();
        nLater = TNodeCounter::SlotOfThisThread();
    }).join();
    bDone.store(true);
    first.join();
    EXPECT_NE(nLater, nFirst.load());
    EXPECT_EQ(counter.load(), uint64_t{TNodeCounter::kSlots} + 1);
}

// More threads alive at once than there are slots: those that own a number
// count alone in their slots, the others share the one further slot, all
// counting together, and no count is lost.
TEST(NodeCounter, ThreadsPastTheSlotsShareOneSlotWithoutLosingCounts)
{
    TNodeCounter counter;
    constexpr unsigned kThreads = TNodeCounter::kSlots + 2;
    constexpr int kEach = 20000;
    std::vector<unsigned> slots(kThreads);
    std::atomic<unsigned> nArrived{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            slots[t] = TNodeCounter::SlotOfThisThread();
            nArrived.fetch_add(1);
            while (nArrived.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                counter.CountOne();
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter.load(), uint64_t{kThreads} * kEach);
    std::vector<int> users(TNodeCounter::kSlots + 1, 0);
    for (unsigned slot : slots) {
        ASSERT_LE(slot, TNodeCounter::kSlots);
        ++users[slot];
    }
    EXPECT_GE(users[TNodeCounter::kSlots], 2);
    for (unsigned k = 0; k < TNodeCounter::kSlots; ++k)
        EXPECT_LE(users[k], 1) << "slot " << k;
}
