#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ParallelFor.h"

using namespace platform;

TEST(ParallelForTest, EveryIndexRunsExactlyOnce)
{
    for (int64_t nCount : {0, 1, 7, 1000, 250001}) {
        const int64_t nFirst = -3;
        auto hits = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(nCount) + 1);
        ParallelFor(nFirst, nFirst + nCount, 8, [&](int64_t i) {
            ASSERT_GE(i, nFirst);
            ASSERT_LT(i, nFirst + nCount);
            hits[static_cast<size_t>(i - nFirst)].fetch_add(1);
        });
        for (int64_t i = 0; i < nCount; ++i)
            ASSERT_EQ(hits[static_cast<size_t>(i)].load(), 1) << "count " << nCount << " index " << i;
    }
}

TEST(ParallelForTest, NeverRunsMoreBodiesAtOnceThanAllowed)
{
    std::atomic<int> nActive{0}, nMost{0};
    ParallelFor(0, 2000, 3, [&](int64_t) {
        const int n = ++nActive;
        int nSeen = nMost.load();
        while (n > nSeen && !nMost.compare_exchange_weak(nSeen, n)) {
        }
        std::this_thread::yield();
        --nActive;
    });
    EXPECT_GE(nMost.load(), 1);
    EXPECT_LE(nMost.load(), 3);
}

TEST(ParallelForTest, OneThreadRunsInOrderOnTheCaller)
{
    std::vector<int64_t> order;
    const auto caller = std::this_thread::get_id();
    ParallelFor(10, 20, 1, [&](int64_t i) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        order.push_back(i);
    });
    ASSERT_EQ(order.size(), 10u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], static_cast<int64_t>(10 + i));
}

TEST(ParallelForTest, FirstExceptionStopsTheLoopAndReachesTheCaller)
{
    constexpr int64_t kCount = 1000000;
    auto hits = std::make_unique<std::atomic<int>[]>(kCount);
    std::atomic<int64_t> nRun{0};
    std::atomic<bool> bThrown{false};
    try {
        ParallelFor(0, kCount, 4, [&](int64_t i) {
            hits[static_cast<size_t>(i)].fetch_add(1);
            ++nRun;
            if (i == 1234) {
                bThrown = true;
                throw std::runtime_error("Break loop");
            }
            // Later indexes wait for the throw, so the loop cannot have run out first.
            while (i > 1234 && !bThrown)
                std::this_thread::yield();
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Break loop");
    }
    EXPECT_LT(nRun.load(), kCount);
    for (int64_t i = 0; i < kCount; ++i)
        ASSERT_LE(hits[static_cast<size_t>(i)].load(), 1);
}
