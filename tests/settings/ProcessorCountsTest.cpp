#include "settings/ProcessorCounts.h"

#include <gtest/gtest.h>

#include "platform/SystemInfo.h"

TEST(ProcessorCounts, ThreadsText)
{
    EXPECT_EQ(GetThreadsText(2, 8, 1), "AllSolutions, 8thrd(s)");
    EXPECT_EQ(GetThreadsText(0, 4, 2), " 4^2thrd(s)");
    EXPECT_EQ(GetThreadsText(1, 12, 3), "SnglSolution,12^3thrd(s)");
    EXPECT_EQ(GetThreadsText(5, 1, 0), "SnglSolution, 1thrd(s)");
    EXPECT_EQ(GetThreadsText(6, 100, 1), "AllSolutions,100thrd(s)");
    EXPECT_EQ(GetThreadsText(3, 2, 1), " 2thrd(s)");
}

TEST(ProcessorCounts, CoresAndLogicalProcessors)
{
    const uint32_t logical = GetProcessorCoreCount(true, false);
    const uint32_t cores = GetProcessorCoreCount(false, true);
    EXPECT_EQ(logical, platform::GetLogicalProcessorCount());
    EXPECT_GE(cores, 1u);
    EXPECT_LE(cores, logical);
    if (logical == 1) {
        EXPECT_EQ(cores, 1u);
    }
    EXPECT_EQ(GetProcessorCoreCount(true, true), logical);
    EXPECT_EQ(ProcessorCoreCount.load(), cores);
    EXPECT_EQ(LogicalProcessorCount.load(), logical);
}

// The threads a run keeps busy: one level or as many threads as cores
// stand as they are; more levels multiply, up to the cores.
TEST(ProcessorCounts, EffectiveThreadCount)
{
    struct {
        uint64_t threads;
        uint32_t levels, cores;
        uint64_t effective;
    } cases[] = {{4, 2, 8, 8}, {2, 2, 8, 4}, {8, 1, 8, 8}, {8, 3, 8, 8}, {3, 3, 64, 27}, {12, 2, 8, 12}, {1, 5, 8, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(EffectiveThreadCount(c.threads, c.levels, c.cores), c.effective)
            << c.threads << "^" << c.levels << " on " << c.cores;
}
