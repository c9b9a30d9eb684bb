// The guarded-figure, key-figure and walled-king tests on small fixtures.

#include <gtest/gtest.h>

#include "board/RootPosition.h"
#include "board/SpecialHeuristics.h"
#include "board/predicates/GuardedFigureLines.h"

TEST(GuardedFigureLines, WalledKingAndMajorPieces)
{
    // In the corner three own men wall the king in; on the edge five.
    EXPECT_TRUE(IsBlackKingSurroundedByOwnPieces(TRootPosition("6rk/6pp/8/8/8/8/8/K7 w - - 0 1", 1).Root()));
    EXPECT_FALSE(IsBlackKingSurroundedByOwnPieces(TRootPosition("6rk/7p/8/8/8/8/8/K7 w - - 0 1", 1).Root()));
    EXPECT_FALSE(IsBlackKingSurroundedByOwnPieces(TRootPosition("3rkr2/4p3/8/8/8/8/8/K7 w - - 0 1", 1).Root()));
    EXPECT_TRUE(IsBlackKingSurroundedByOwnPieces(TRootPosition("3rkr2/3ppp2/8/8/8/8/8/K7 w - - 0 1", 1).Root()));
    // A queen and a rook that reaches a safe corner for e5; one rook alone is
    // not enough.
    EXPECT_TRUE(HasTwoMajorPiecesForSquare(TRootPosition("7k/8/8/8/8/8/8/KQ5R w - - 0 1", 1).Root(), 4, 4));
    EXPECT_FALSE(HasTwoMajorPiecesForSquare(TRootPosition("7k/8/8/8/8/8/8/K6R w - - 0 1", 1).Root(), 4, 4));
    // A pawn defended by a knight with the square below it free.
    EXPECT_TRUE(HasMobileBlackPawnBesideOfficer(TRootPosition("7k/8/2n5/4p3/8/8/8/K7 w - - 0 1", 1).Root()));
    EXPECT_FALSE(HasMobileBlackPawnBesideOfficer(TRootPosition("7k/8/2n5/4p3/4P3/8/8/K7 w - - 0 1", 1).Root()));
}

TEST(GuardedFigureLines, LastMoveOntoAGuardedFigure)
{
    TRootPosition p("7k/8/8/8/8/8/8/K7 w - - 0 1", 1);
    TChessboard& b = p.Root();
    b.m_lastMove = MakeMove(3, 5);
    b.m_dontLetFigureUnblockSquares[0] = 5;
    b.m_pContext->Fields().m_guardedFigures.m_nCount = 1;
    EXPECT_FALSE(IsLastMoveToGuardedFigureSquare(b)) << "the switch is off";
    b.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    EXPECT_TRUE(IsLastMoveToGuardedFigureSquare(b));
}
