#include <gtest/gtest.h>

#include "platform/Ticks.h"

using namespace platform;

TEST(TicksTest, CountsNeverGoBackAndSleepsLastAtLeastTheirTime)
{
    uint64_t nPrevious = GetTickCount64();
    for (int i = 0; i < 100000; ++i) {
        const uint64_t nNow = GetTickCount64();
        ASSERT_GE(nNow, nPrevious);
        nPrevious = nNow;
    }
    const uint64_t nStart64 = GetTickCount64();
    const uint32_t nStart32 = GetTickCount();
    SleepMs(20);
    EXPECT_GE(GetTickCount64() - nStart64, 20u);
    // Differences of the wrapping count are taken unsigned.
    EXPECT_GE(static_cast<uint32_t>(GetTickCount() - nStart32), 20u);
    EXPECT_LE(static_cast<uint32_t>(GetTickCount() - static_cast<uint32_t>(GetTickCount64())), 1u);
    SleepMs(0);
}
