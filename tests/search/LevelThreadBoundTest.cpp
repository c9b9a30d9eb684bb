// The run's thread bound as the multithreading levels share it: the root's
// workers still searching count first, each level worker beyond a level's
// first takes one of what is left, and a share given back is free again.

#include <gtest/gtest.h>

#include "search/runtime/SearchProblem.h"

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

TEST(LevelThreadBound, WithoutABoundEveryLevelRunsItsWidth)
{
    TSearchProblem problem;
    problem.m_byThreads = 15;
    EXPECT_EQ(problem.ClaimSpareThreads(14), 14);
    EXPECT_EQ(problem.ClaimSpareThreads(0), 0);
    problem.ReturnSpareThreads(14);
    EXPECT_EQ(problem.m_nExtraLevelThreads.load(), 0);
}
