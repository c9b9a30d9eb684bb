#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"

using namespace platform;

namespace {

// Polls until the condition holds; the bound only keeps a broken build from hanging.
template <class TCondition>
bool Eventually(TCondition bHolds)
{
    const uint64_t nStart = GetTickCount64();
    while (!bHolds()) {
        if (GetTickCount64() - nStart > 60000)
            return false;
        SleepMs(1);
    }
    return true;
}

} // namespace

TEST(EventTest, ManualResetStaysSetUntilReset)
{
    TEvent event(true);
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(kInfinite));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
    EXPECT_TRUE(TEvent(true, true).Wait(0));
}

TEST(EventTest, AutoResetReleasesOneWait)
{
    TEvent event(false, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(5));
    EXPECT_FALSE(event.Wait(5));
}

TEST(EventTest, WaitAnyAnswersLowestSignalledIndex)
{
    TEvent a(true), b(false), c(true);
    EXPECT_EQ(WaitForObjects({&a, &b, &c}, false, 0), kWaitTimeout);
    EXPECT_EQ(WaitForObjects({&a, &b, &c}, false, 10), kWaitTimeout);
    c.Set();
    b.Set();
    EXPECT_EQ(WaitForObjects({&a, &b, &c}, false, 0), 1);
    // b was auto-reset by that wait; c stays set.
    EXPECT_EQ(WaitForObjects({&a, &b, &c}, false, 0), 2);
    EXPECT_EQ(WaitForObjects({&a, &b, &c}, false, 0), 2);
}

TEST(EventTest, WaitAllTakesAutoResetEventsOnlyTogether)
{
    TEvent manual(true), autoReset(false);
    autoReset.Set();
    EXPECT_EQ(WaitForObjects({&manual, &autoReset}, true, 0), kWaitTimeout);
    EXPECT_EQ(WaitForObjects({&manual, &autoReset}, true, 10), kWaitTimeout);
    EXPECT_TRUE(autoReset.Wait(0)) << "a failed wait for all must not consume an event";
    autoReset.Set();
    manual.Set();
    EXPECT_EQ(WaitForObjects({&manual, &autoReset}, true, 0), 0);
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_FALSE(autoReset.Wait(0));
}

TEST(EventTest, WaitFailsOnEmptyListOrThreadNeverStarted)
{
    TThread notStarted;
    TEvent event(true, true);
    EXPECT_EQ(WaitForObjects(std::span<TWaitable* const>(), false, 0), kWaitFailed);
    EXPECT_EQ(WaitForObjects({&event, &notStarted}, false, 0), kWaitFailed);
    EXPECT_EQ(WaitForObjects({&event, nullptr}, true, 0), kWaitFailed);
}

TEST(EventTest, WaitersOnOtherThreadsAreReleased)
{
    TEvent a(false), b(true), allA(false), allB(true);
    std::atomic<int> anyResult{-100}, allResult{-100};
    TThread anyWaiter, allWaiter;
    ASSERT_TRUE(anyWaiter.Start([&] { anyResult = WaitForObjects({&a, &b}, false, kInfinite); }));
    ASSERT_TRUE(allWaiter.Start([&] { allResult = WaitForObjects({&allA, &allB}, true, kInfinite); }));

    b.Set();
    ASSERT_TRUE(anyWaiter.Join());
    EXPECT_EQ(anyResult, 1);

    allA.Set();
    SleepMs(5);
    EXPECT_EQ(allResult, -100);
    allB.Set();
    ASSERT_TRUE(allWaiter.Join());
    EXPECT_EQ(allResult, 0);
    EXPECT_FALSE(allA.Wait(0));
    EXPECT_TRUE(allB.Wait(0));
}

TEST(EventTest, AutoResetSetWakesExactlyOneOfTwoWaiters)
{
    TEvent event(false);
    std::atomic<int> nWoken{0};
    TThread first, second;
    ASSERT_TRUE(first.Start([&] { event.Wait(); ++nWoken; }));
    ASSERT_TRUE(second.Start([&] { event.Wait(); ++nWoken; }));
    event.Set();
    ASSERT_TRUE(Eventually([&] { return nWoken.load() == 1; }));
    SleepMs(10);
    EXPECT_EQ(nWoken, 1);
    event.Set();
    ASSERT_TRUE(first.Join());
    ASSERT_TRUE(second.Join());
    EXPECT_EQ(nWoken, 2);
    EXPECT_FALSE(event.Wait(0));
}
