#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/LargeBlocks.h"
#include "support/PageAdvice.h"

// Blocks below, at and above a large page: each comes zeroed and may be
// written from its first byte to its last (the trimmed mapping keeps the whole
// of it); those of a large page or more start on a large-page boundary.
TEST(LargeBlocks, ZeroedWritableToTheEndAndLargeOnesAligned)
{
    constexpr size_t kLargePage = size_t{2} << 20;
    for (const size_t n : {size_t{1}, size_t{4097}, kLargePage, kLargePage + 1, 3 * kLargePage + 12345}) {
        SCOPED_TRACE(n);
        auto* p = static_cast<unsigned char*>(platform::AllocateLargeBlock(n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[n - 1], 0);
        EXPECT_EQ(p[n / 2], 0);
        std::memset(p, 0xAB, n);
        EXPECT_EQ(p[n - 1], 0xAB);
        if (n >= kLargePage)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kLargePage, 0u);
        platform::FreeLargeBlock(p, n);
    }
    EXPECT_EQ(platform::AllocateLargeBlock(0), nullptr);
}

// A block for a table that stays sparse asks for ordinary pages, one for a
// table that fills up for large ones; both come zeroed and writable.
TEST(LargeBlocks, TheBlockAsksForThePagesItsTableNeeds)
{
    if (!test_support::IsPageAdviceRecorded())
        GTEST_SKIP() << "the system does not record page advice";
    constexpr size_t n = 3 * (size_t{2} << 20) + 12345;
    for (const bool bLargePages : {true, false}) {
        SCOPED_TRACE(bLargePages);
        auto* p = static_cast<unsigned char*>(platform::AllocateLargeBlock(n, bLargePages));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[n - 1], 0);
        std::memset(p, 0xCD, n);
        EXPECT_EQ(p[n / 3], 0xCD);
        const std::string flags = test_support::MappingFlags(p + n / 2);
        ASSERT_FALSE(flags.empty());
        EXPECT_NE(flags.find(bLargePages ? " hg" : " nh"), std::string::npos) << flags;
        EXPECT_EQ(flags.find(bLargePages ? " nh" : " hg"), std::string::npos) << flags;
        platform::FreeLargeBlock(p, n);
    }
}
