// Black to move: every reply allows a mate within two moves (the test
// DoAllBlackRepliesAllowShortMate is AllBlackRepliesAllowMateInTwo).

#include <gtest/gtest.h>

#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"

TEST(RepliesAllowingMate, StalemateMateAndAForcedReply)
{
    TSearchRoot stalemate("k7/2K5/1Q6/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_FALSE(AllBlackRepliesAllowMateInTwo(stalemate.Root()));
    TSearchRoot mate("k7/1Q6/2K5/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_TRUE(AllBlackRepliesAllowMateInTwo(mate.Root()));
    // Kb8 is the one reply; Qb7 mates.
    TSearchRoot one("k7/3Q4/2P5/8/8/7K/8/8 b - - 0 1", 6);
    EXPECT_TRUE(AllBlackRepliesAllowMateInTwo(one.Root()));
}
