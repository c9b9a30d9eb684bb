#include <gtest/gtest.h>

#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/QueenAgainstRook.h"

TEST(QueenAgainstRook, OneMove)
{
    // The rook on h4 is taken at once by Qa4xh4.
    TSearchRoot takes("4k3/8/8/8/Q6r/8/8/K7 w - - 0 1", 3);
    EXPECT_TRUE(CanQueenWinAgainstRook(takes.Root(), 1));
    // No black rook or queen left: won.
    TSearchRoot bare("4k3/8/8/8/Q7/8/8/K7 w - - 0 1", 3);
    EXPECT_TRUE(CanQueenWinAgainstRook(bare.Root(), 1));
    // A black queen: not in one move.
    TSearchRoot queen("4k3/8/8/8/Q6q/8/8/K7 w - - 0 1", 3);
    EXPECT_FALSE(CanQueenWinAgainstRook(queen.Root(), 1));
}

TEST(QueenAgainstRook, ForkWinsTheRook)
{
    // Qd1-a4+ checks the king on e8 and then takes the rook on h4.
    TSearchRoot fork("4k3/8/8/8/7r/8/8/K2Q4 w - - 0 1", 5);
    EXPECT_FALSE(CanQueenWinAgainstRook(fork.Root(), 1));
    EXPECT_TRUE(CanQueenWinAgainstRook(fork.Root(), 2));
}

TEST(QueenAgainstRook, CommandForAllThreadsStopsAtOnce)
{
    TSearchRoot fork("4k3/8/8/8/7r/8/8/K2Q4 w - - 0 1", 5);
    TSearchProblem problem;
    fork.Root().m_pProblem = &problem;
    ASSERT_TRUE(problem.SetCommand(CMD_PAUSE, ALL_WORKERS));
    EXPECT_FALSE(CanQueenWinAgainstRook(fork.Root(), 2));
    ASSERT_TRUE(problem.SetCommand(CMD_RUN, ALL_WORKERS));
    EXPECT_TRUE(CanQueenWinAgainstRook(fork.Root(), 2));
}
