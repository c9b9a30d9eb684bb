#include <atomic>

#include <gtest/gtest.h>
#include <sched.h>

#include "platform/Scheduling.h"
#include "platform/Thread.h"

using namespace platform;

TEST(SchedulingTest, NiceValuesFollowClassAndPriority)
{
    struct TCase {
        uint32_t nClass;
        int nPriority;
        int nNice;
    };
    const TCase cases[] = {
        {NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_NORMAL, 0},
        {BELOW_NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_NORMAL, 5},
        {BELOW_NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_BELOW_NORMAL, 7},
        {NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_IDLE, 17},
        {NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_TIME_CRITICAL, -17},
        {REALTIME_PRIORITY_CLASS, THREAD_PRIORITY_NORMAL, -20},
        {NORMAL_PRIORITY_CLASS, 7, 0},  // unknown priority: normal
        {0x12345, THREAD_PRIORITY_NORMAL, 0}, // unknown class: normal
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NiceValueFor(c.nClass, c.nPriority), c.nNice) << c.nClass << " " << c.nPriority;

    // Within every class a higher priority never gets a larger nice value.
    const int priorities[] = {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                              THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};
    const uint32_t classes[] = {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                                ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS};
    for (uint32_t nClass : classes)
        for (size_t i = 1; i < std::size(priorities); ++i)
            EXPECT_LE(NiceValueFor(nClass, priorities[i]), NiceValueFor(nClass, priorities[i - 1]));
}

TEST(SchedulingTest, UnknownClassIsRefused)
{
    const uint32_t nClass = GetProcessPriorityClass();
    EXPECT_FALSE(SetProcessPriorityClass(0x12345));
    EXPECT_EQ(GetProcessPriorityClass(), nClass);
}

TEST(SchedulingTest, AffinityMaskReachesNewAndRunningThreads)
{
    uint64_t processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(processMask, systemMask));
    EXPECT_NE(processMask, 0u);
    EXPECT_EQ(processMask & ~systemMask, 0u);
    EXPECT_FALSE(SetProcessAffinityMask(0));
    const uint64_t outside = ~systemMask & (systemMask + 1); // the lowest processor not online
    if (outside != 0) {
        EXPECT_FALSE(SetProcessAffinityMask(processMask | outside));
    }

    TEvent release(true), moved(true);
    std::atomic<uint64_t> runningMask{0};
    TThread running;
    ASSERT_TRUE(running.Start([&] {
        release.Wait();
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof(set), &set);
        uint64_t mask = 0;
        for (int i = 0; i < 64; ++i)
            if (CPU_ISSET(i, &set))
                mask |= uint64_t{1} << i;
        runningMask = mask;
    }));
    running.GetId();

    const uint64_t single = processMask & (~processMask + 1); // the lowest processor allowed
    ASSERT_TRUE(SetProcessAffinityMask(single));
    uint64_t nowMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(nowMask, systemMask));
    EXPECT_EQ(nowMask, single);
    release.Set();
    ASSERT_TRUE(running.Join());
    EXPECT_EQ(runningMask.load(), single);

    EXPECT_TRUE(SetProcessAffinityMask(processMask));
    ASSERT_TRUE(GetProcessAffinityMask(nowMask, systemMask));
    EXPECT_EQ(nowMask, processMask);
}
