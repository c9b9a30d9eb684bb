#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/LargeBlocks.h"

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
