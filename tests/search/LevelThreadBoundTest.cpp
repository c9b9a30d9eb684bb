// The run's thread bound as the multithreading levels share it: the threads
// at the root count first, each level worker beyond the first takes one of
// what is left, and a grant given back is free again.

#include <gtest/gtest.h>

#include "search/runtime/SearchProblem.h"

TEST(LevelThreadBound, LevelsShareWhatTheRootLeaves)
{
    TSearchProblem problem;
    problem.m_byThreads = 2;
    problem.m_byThreadBound = 4;
    // Two busy root threads leave two: a level of five runs three workers
    // (its caller waits while they search), the next level only one.
    EXPECT_EQ(problem.GrantLevelThreads(5), 3);
    EXPECT_EQ(problem.GrantLevelThreads(3), 1);
    problem.ReturnLevelThreads(1);
    problem.ReturnLevelThreads(3);
    EXPECT_EQ(problem.GrantLevelThreads(2), 2);
    problem.ReturnLevelThreads(2);
    // A level always runs one worker, even with nothing left.
    problem.m_byThreadBound = 1;
    EXPECT_EQ(problem.GrantLevelThreads(8), 1);
}

TEST(LevelThreadBound, WithoutABoundEveryLevelRunsItsWidth)
{
    TSearchProblem problem;
    problem.m_byThreads = 15;
    EXPECT_EQ(problem.GrantLevelThreads(15), 15);
    EXPECT_EQ(problem.GrantLevelThreads(0), 1);
    problem.ReturnLevelThreads(15);
    EXPECT_EQ(problem.m_nExtraLevelThreads.load(), 0);
}
