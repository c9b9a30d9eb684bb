// The square a board's last move came from, and the attack of a square by
// White's pawns and knights, which the reply ordering's rook rule reads.

#include <gtest/gtest.h>

#include "board/nodetests/HeuristicQueries.h"
#include "board/texts/RootPosition.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(LastMoveSquares, OriginOfTheLastMove)
{
    TRootPosition root("4k3/8/8/3pP3/8/8/8/R3K3 w - - 0 1");
    EXPECT_LT(GetLastMoveOriginSquare(root.Root()), 0) << "a root board has no last move";
    TChessboard* child = PlayMove(root.Root(), "a1a7");
    ASSERT_TRUE(child);
    EXPECT_EQ(GetLastMoveOriginSquare(*child), 0);
    TChessboard* reply = PlayMove(*child, "e8d8");
    ASSERT_TRUE(reply);
    EXPECT_EQ(GetLastMoveOriginSquare(*reply), 60);
}

TEST(LastMoveSquares, SquaresAttackedByWhitePawnsAndKnights)
{
    TRootPosition root("4k3/8/8/8/3N4/8/1P6/4K2R w - - 0 1");
    TChessboard& b = root.Root();
    struct TCase {
        int file, rank;
        bool attacked;
    } const cases[] = {
        {0, 2, true},   // a3: the b2 pawn takes there
        {2, 2, true},   // c3
        {1, 3, false},  // b4: on the pawn's file, never attacked by it
        {4, 5, true},   // e6: the d4 knight
        {2, 1, true},   // c2
        {3, 5, false},  // d6
        {7, 5, false},  // h6: the rook's file, neither pawn nor knight
        {1, 0, false},  // b1: below the pawn
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << "," << c.rank);
        EXPECT_EQ(IsSquareAttackedByWhitePawnOrKnight(b, c.file, c.rank), c.attacked);
    }
}
