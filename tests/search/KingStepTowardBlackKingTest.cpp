// The white king's first step on a safe walk to the black king.

#include <gtest/gtest.h>

#include <cstring>

#include "search/heuristics/KingStepTowardBlackKing.h"
#include "search/runtime/SearchRoot.h"

TEST(KingStepTowardBlackKing, WalksAndNoWalk)
{
    // Kf6 to h8 by g7: g7 is covered only by the black king's own steps
    // beside it, so it is admitted.
    TSearchRoot near("7k/8/5K2/8/8/8/8/8 w - - 0 1", 9);
    const TChessboard before = near.Root();
    EXPECT_EQ(FindWhiteKingStepTowardBlackKing(near.Root()), 54);
    EXPECT_EQ(std::memcmp(&before, &near.Root(), sizeof before), 0);
    // Ka1 boxed in by the rooks on b8 and h2: no walk.
    TSearchRoot boxed("1r5k/8/8/8/8/8/7r/K7 w - - 0 1", 9);
    EXPECT_EQ(FindWhiteKingStepTowardBlackKing(boxed.Root()), 0xFF);
}
