#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/KingSurroundCounts.h"

TEST(KingSurroundCounts, OfficersHemmedInAndTheKingsSquare)
{
    // The bishop on a8 is boxed in by its own pawn on b7.
    TRootPosition boxed("b7/1p6/8/8/8/8/8/k6K w - - 0 1");
    EXPECT_TRUE(AreBlackOfficersImmobile(boxed.Root()));
    // Next to its own king diagonally, the bishop counts the king's square as free.
    TRootPosition besideKing("b7/1k6/8/8/8/8/8/7K w - - 0 1");
    EXPECT_FALSE(AreBlackOfficersImmobile(besideKing.Root()));
}

TEST(KingSurroundCounts, BoxesAroundTheBlackKing)
{
    // King on e5: a box of radius 2 reaches rank 3; with the white-pawn rule
    // it is stretched to the second rank.
    TRootPosition p("8/8/8/4k3/8/8/3P4/7K w - - 0 1");
    EXPECT_EQ(CountWhitePawnsNearBlackKing(p.Root(), 1), 1);
    EXPECT_EQ(CountWhitePawnsNearBlackKing(p.Root(), 0), 0);
}

TEST(KingSurroundCounts, QueenWithoutSafeSquares)
{
    // The black queen on a8 walled in by its own knight and pawns.
    TRootPosition caught("qn6/pp6/8/8/8/8/8/k5K1 w - - 0 1");
    EXPECT_TRUE(IsBlackQueenWithoutSafeLineSquare(caught.Root(), 56));
    TRootPosition free("q7/1p6/8/8/8/8/8/k5K1 w - - 0 1");
    EXPECT_FALSE(IsBlackQueenWithoutSafeLineSquare(free.Root(), 56));
}
