// The run's thread bound as the multithreading levels share it: the root's
// workers still searching count first, each level worker beyond a level's
// first takes one of what is left, and a share given back is free again.

#include <gtest/gtest.h>

#include "search/main/LevelThreads.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "settings/ProcessorCounts.h"

TEST(LevelThreadBound, LevelsShareWhatTheRootLeaves)
{
    TSearchProblem problem;
    problem.m_byThreads = 2;
    problem.m_byThreadBound = 4;
    // Two busy root threads leave two: a level that wants four more workers
    // gets two (its caller waits while they search), the next level none.
    EXPECT_EQ(problem.ClaimSpareThreads(4), 2);
    EXPECT_EQ(problem.ClaimSpareThreads(2), 0);
    problem.ReturnSpareThreads(2);
    EXPECT_EQ(problem.ClaimSpareThreads(1), 1);
    problem.ReturnSpareThreads(1);
    EXPECT_EQ(problem.m_nExtraLevelThreads.load(), 0);
    // Nothing is left under a bound of one.
    problem.m_byThreadBound = 1;
    EXPECT_EQ(problem.ClaimSpareThreads(7), 0);
}

// A root worker that has ended (no first move left for it) leaves its
// thread to the levels; the solving thread itself always counts.
TEST(LevelThreadBound, EndedRootWorkersLeaveTheirThreads)
{
    TSearchProblem problem;
    problem.m_byThreads = 15;
    problem.m_byThreadBound = 15;
    EXPECT_EQ(problem.ClaimSpareThreads(14), 0);
    problem.m_byFinishedThreads.store(14);
    EXPECT_EQ(problem.BusyRootThreads(), 1);
    EXPECT_EQ(problem.ClaimSpareThreads(20), 14);
    problem.m_byFinishedThreads.store(15);
    EXPECT_EQ(problem.BusyRootThreads(), 1);
    EXPECT_EQ(problem.ClaimSpareThreads(1), 0);
    problem.ReturnSpareThreads(14);
}

// A root worker that waits for the earlier passes lends its thread to the
// levels, and takes it back only once a level has given a thread back.
TEST(LevelThreadBound, AWaitingRootWorkerLendsItsThread)
{
    TSearchProblem problem;
    problem.m_byThreads = 4;
    problem.m_byThreadBound = 4;
    EXPECT_EQ(problem.ClaimSpareThreads(3), 0);
    problem.m_nWaitingRootThreads.store(1);
    EXPECT_EQ(problem.BusyRootThreads(), 3);
    EXPECT_EQ(problem.ClaimSpareThreads(3), 1);
    EXPECT_FALSE(problem.ResumeWaitingRootThread());
    EXPECT_EQ(problem.m_nWaitingRootThreads.load(), 1);
    problem.ReturnSpareThreads(1);
    EXPECT_TRUE(problem.ResumeWaitingRootThread());
    EXPECT_EQ(problem.m_nWaitingRootThreads.load(), 0);
    EXPECT_EQ(problem.ClaimSpareThreads(1), 0);
}

// More root workers than the bound (a bound of one over five workers):
// a worker that waited goes on once the levels hold no thread of it.
TEST(LevelThreadBound, AWaitingRootWorkerGoesOnWhenTheRootAloneFillsTheBound)
{
    TSearchProblem problem;
    problem.m_byThreads = 5;
    problem.m_byThreadBound = 1;
    problem.m_nWaitingRootThreads.store(2);
    EXPECT_TRUE(problem.ResumeWaitingRootThread());
    EXPECT_TRUE(problem.ResumeWaitingRootThread());
    EXPECT_EQ(problem.m_nWaitingRootThreads.load(), 0);
}

// A root worker lends its thread while a level could take it, and for a
// moment after the last one stopped wanting one: a search opens its levels
// one after another.
TEST(LevelThreadBound, ALevelMayTakeAThreadWhileOneWantsItOrJustDid)
{
    TSearchProblem problem;
    EXPECT_FALSE(problem.MayLevelTakeAThread(5000));
    problem.m_nHungryLevels.store(1);
    EXPECT_TRUE(problem.MayLevelTakeAThread(5000));
    problem.m_nHungryLevels.store(0);
    problem.NoteLevelWantedAThread(5000);
    problem.NoteLevelWantedAThread(4990); // noted late: the later tick stays
    EXPECT_EQ(problem.m_nLastHungryTick.load(), 5000u);
    EXPECT_TRUE(problem.MayLevelTakeAThread(4999)); // the clock read before the note
    EXPECT_TRUE(problem.MayLevelTakeAThread(5000));
    EXPECT_TRUE(problem.MayLevelTakeAThread(5099));
    EXPECT_FALSE(problem.MayLevelTakeAThread(5100));
}

TEST(LevelThreadBound, WithoutABoundEveryLevelRunsItsWidth)
{
    TSearchProblem problem;
    problem.m_byThreads = 15;
    EXPECT_EQ(problem.ClaimSpareThreads(14), 14);
    EXPECT_EQ(problem.ClaimSpareThreads(0), 0);
    problem.ReturnSpareThreads(14);
    EXPECT_EQ(problem.m_nExtraLevelThreads.load(), 0);
}

namespace {

// A problem whose thread count was changed from `previous`.
struct TProblemWithPreviousCount : TSearchProblem {
    int32_t m_nPrevious = 0;
    int32_t GetPreviousThreadCount() const override { return m_nPrevious; }
};

} // namespace

// A level's width: the moves and the context's setting bound it, a smaller
// previous thread count of a problem on several threads cuts it further,
// brute force runs two, and an analysis runs the engine's full width.
TEST(LevelThreadBound, ALevelsWidth)
{
    struct TCase {
        uint8_t moves, setting, threads;
        int32_t previous;
        bool bBruteForce, bAnalysis;
        int expected;
    } const cases[] = {
        {10, 8, 1, 0, false, false, 8},  {3, 8, 1, 0, false, false, 3},  {10, 8, 2, 4, false, false, 4},
        {10, 8, 2, 1, false, false, 8},  {10, 8, 2, 9, false, false, 8},  {10, 8, 1, 4, false, false, 8},
        {3, 8, 2, 4, false, false, 3},   {10, 8, 2, 4, true, false, 2},   {2, 8, 2, 4, false, true, 16},
        {100, 80, 1, 0, false, false, 64}, {0, 8, 1, 0, false, false, 1},
    };
    const uint64_t engine = NumberOfThreads.load();
    NumberOfThreads.store(16);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.moves) << " " << int(c.setting) << " " << int(c.threads) << " "
                                        << c.previous << " " << c.bBruteForce << " " << c.bAnalysis);
        TProblemWithPreviousCount problem;
        problem.m_nPrevious = c.previous;
        problem.m_byThreads = c.threads;
        problem.m_bBruteForce = c.bBruteForce;
        problem.m_bPrecalcMode.store(c.bAnalysis ? 1 : 0);
        TSearchRoot position("k7/8/8/8/8/8/8/K6R w - - 0 1", 5);
        position.Root().m_pProblem = &problem;
        SolveStateOf(position.Root()).m_nLevelThreads = c.setting;
        EXPECT_EQ(ChooseThreadCount(position.Root(), c.moves), c.expected);
    }
    NumberOfThreads.store(engine);
}
