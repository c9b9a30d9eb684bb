#include "search/runtime/WorkerNumbers.h"

#include "search/runtime/SearchProblem.h"

#include <gtest/gtest.h>

namespace {

// Every number the configuration can hand out stays within 16 bits.
bool FitsInWorkerNumbers(const TWorkerNumbering& numbering)
{
    int64_t h = numbering.ChosenWidth(-1), end = numbering.m_nRootThreads;
    for (int i = 0; i < numbering.m_nLevels; ++i) {
        end *= h + 1;
        if (end - 1 > 32767)
            return false;
    }
    return true;
}

} // namespace

TEST(WorkerNumbers, Blocks)
{
    TWorkerNumbering one;
    one.m_nRootThreads = 1;
    one.m_nWorker = 0;
    EXPECT_EQ(one.FirstWorkerNumber(0, 1), 1);
    EXPECT_EQ(one.FirstWorkerNumber(1, 1), 1);
    one.m_nWorker = 1;
    EXPECT_EQ(one.FirstWorkerNumber(2, 1), 2);

    TWorkerNumbering four;
    four.m_nRootThreads = 4;
    four.m_nWorker = 3;
    EXPECT_EQ(four.FirstWorkerNumber(1, 2), 10);
    four.m_nWorker = 10;
    EXPECT_EQ(four.FirstWorkerNumber(2, 2), 24);
    EXPECT_EQ(four.FirstWorkerNumber(0, 2), four.FirstWorkerNumber(1, 2));
    EXPECT_EQ(four.FirstWorkerNumber(1, 5), 4 + 10 * 5);

    TWorkerNumbering brute = four;
    brute.m_bBruteForce = true;
    EXPECT_EQ(brute.ChosenWidth(-1), 2u);
    TWorkerNumbering plain = four;
    plain.m_nThreads = 8;
    plain.m_nLevelWidth = 1;
    EXPECT_EQ(plain.ChosenWidth(-1), 4u);
    plain.m_nLevelWidth = 3;
    EXPECT_EQ(plain.ChosenWidth(-1), 3u);
    plain.m_nThreads = 1;
    EXPECT_EQ(plain.ChosenWidth(-1), 4u);

    // Membership: below the last level, from first to first + the level width.
    TWorkerNumbering levels;
    levels.m_nRootThreads = 2;
    levels.m_nThreads = 2;
    levels.m_nLevelWidth = 3;
    levels.m_nLevels = 2;
    levels.m_nWorker = 1;
    int first = levels.FirstWorkerNumber(1, -1);
    EXPECT_EQ(first, 2 + 1 * 2);
    for (int s = first - 1; s <= first + 4; ++s)
        EXPECT_EQ(levels.IsChildWorkerNumber(1, static_cast<int16_t>(s)), s >= first && s <= first + 3) << s;
    EXPECT_FALSE(levels.IsChildWorkerNumber(2, static_cast<int16_t>(first)));
    EXPECT_FALSE(levels.IsChildWorkerNumber(1, -1));
    TWorkerNumbering single = levels;
    single.m_nThreads = 1;
    single.m_nLevelWidth = 0;
    first = single.FirstWorkerNumber(1, -1);
    EXPECT_TRUE(single.IsChildWorkerNumber(1, static_cast<int16_t>(first)));
    EXPECT_FALSE(single.IsChildWorkerNumber(1, static_cast<int16_t>(first + 1)));

    // A configuration whose numbers pass 32767 is refused, not wrapped.
    TWorkerNumbering wide;
    wide.m_nRootThreads = 255;
    wide.m_nThreads = 255;
    wide.m_nLevelWidth = 255;
    wide.m_nLevels = 2;
    wide.m_nWorker = 300;
    EXPECT_EQ(wide.FirstWorkerNumber(2, -1), -1);
    EXPECT_FALSE(wide.IsChildWorkerNumber(2, 0));
    EXPECT_FALSE(FitsInWorkerNumbers(wide));
    EXPECT_TRUE(FitsInWorkerNumbers(four));
}

// The extra level drivers take their numbers from the problem's pool while
// the other levels number their workers in blocks: a stop or a log aimed at
// one worker must not reach another, so the pool's numbers stay clear of
// every block a machine's threads make (eight root threads eight wide: the
// blocks of the first level run from 8 to 71, those of the second on to 583).
TEST(WorkerNumbers, PoolNumbersStayClearOfTheLevelBlocks)
{
    TSearchProblem problem;
    const int16_t first = problem.AllocateThreadSlot();
    const int16_t second = problem.AllocateThreadSlot();
    EXPECT_EQ(second, first + 1);
    TWorkerNumbering numbering;
    numbering.m_nRootThreads = 8;
    numbering.m_nThreads = 8;
    numbering.m_nLevelWidth = 8;
    numbering.m_nLevels = 3;
    for (int d = 1; d <= 2; ++d)
        for (int w = 0; w < (d == 1 ? 8 : 64); ++w) {
            numbering.m_nWorker = static_cast<int16_t>(d == 1 ? w : 8 + w);
            const int32_t block = numbering.FirstWorkerNumber(d, -1);
            ASSERT_GE(block, 0);
            EXPECT_TRUE(first > block + 7 || second < block) << d << " " << w;
        }
    // Deeper levels: every block the numbering hands out ends below the
    // pool (a fifth level's would reach 30248 and beyond; it is refused).
    numbering.m_nLevels = 6;
    for (int d = 3; d <= 5; ++d)
        for (int w = 0; w < 32767; w += 97) {
            numbering.m_nWorker = static_cast<int16_t>(w);
            const int32_t block = numbering.FirstWorkerNumber(d, -1);
            if (block >= 0)
                EXPECT_LT(block + 7, first) << d << " " << w;
        }
    // A number given back is handed out again, the lowest free one first.
    problem.ReleaseThreadSlot(first);
    EXPECT_EQ(problem.AllocateThreadSlot(), first);
    EXPECT_EQ(problem.AllocateThreadSlot(), second + 1);
    // Clearing empties the set and tells how many numbers it held.
    EXPECT_EQ(problem.m_ThreadSlots.Clear(), 3u);
    EXPECT_EQ(problem.HighestThreadSlot(), 0);
    EXPECT_EQ(problem.AllocateThreadSlot(), first);
    EXPECT_EQ(problem.m_ThreadSlots.Clear(), 1u);
}
