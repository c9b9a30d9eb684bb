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
