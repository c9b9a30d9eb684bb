// The pattern tests of the pre-solve analysis: the black king's box, pins
// that hold a man still, edge endings, rim pieces set free.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "support/TestMoves.h"

using test_support::PlayMove;

TEST(PositionPatterns, BlackKingBoxFlightsAndTheirShape)
{
    struct TCase {
        const char* fen;
        int flights;
        int pair; // -1: not written
        int row;
        const char* why;
    };
    const TCase cases[] = {
        // Rd1 sweeps d4-d6, Ng3 takes e4 and f5: e6, f6, f4 are left.
        {"8/8/8/4k3/8/6N1/8/K2R4 w - - 0 1", 3, -1, 0, "rook on the next file, knight on two squares"},
        // Nf6 next to the king, guarded by Bh8, is no flight; its jumps take d5.
        {"7B/8/5N2/4k3/8/6N1/8/K2R4 w - - 0 1", 2, 0, -1, "a guarded man next to the king"},
        // Ra4, Rd1 and Nh7 leave e6 and f5: a right angle.
        {"8/7N/8/4k3/R7/8/8/K2R4 w - - 0 1", 2, 1, -1, "two flights at a right angle"},
        // Ra4, Nb6, Nh4 leave d6, e6, f6 on one rank.
        {"8/8/1N6/4k3/R6N/8/8/7K w - - 0 1", 3, -1, 1, "three flights on a rank"},
    };
    for (const TCase& c : cases) {
        TRootPosition root(c.fen, 9);
        uint8_t pair = 99, row = 99;
        EXPECT_EQ(AnalyzeBlackKingBox(root.Root(), &pair, &row), c.flights) << c.why;
        EXPECT_EQ(pair, c.pair < 0 ? 99 : c.pair) << c.why;
        EXPECT_EQ(row, c.row < 0 ? 99 : c.row) << c.why;
    }
}

TEST(PositionPatterns, OnlyPinsAcrossTheLineHoldAManStill)
{
    // Ke8 behind: Nd7 pinned by Ba4, Re5 by Re1, Bf7 by Qh5, Nc8 by Qa8.
    TRootPosition root("Q1n1k3/3n1b2/8/4r2Q/B7/8/8/4R1K1 w - - 0 1", 9);
    const TChessboard& b = root.Root();
    EXPECT_TRUE(DoesPieceImmobilisePinnedBlackPiece(b, 24));  // Ba4: the knight
    EXPECT_FALSE(DoesPieceImmobilisePinnedBlackPiece(b, 4));  // Re1: the rook moves along the file
    EXPECT_FALSE(DoesPieceImmobilisePinnedBlackPiece(b, 39)); // Qh5: the bishop moves along the diagonal
    EXPECT_TRUE(DoesPieceImmobilisePinnedBlackPiece(b, 56));  // Qa8: the knight on the rank
    EXPECT_TRUE(IsWhiteDiagonalPieceOnBlackKingDiagonal(b));
}

TEST(PositionPatterns, EndingsOnTheEdge)
{
    // Queen against rook and pawn on the edge: a bishop makes it, one knight does not.
    EXPECT_FALSE(IsQueenAgainstRookEnding(TRootPosition("k7/p7/8/8/8/8/8/rn2K2Q w - - 0 1", 9).Root()));
    EXPECT_TRUE(IsQueenAgainstRookEnding(TRootPosition("k7/p7/8/8/8/8/8/rb2K2Q w - - 0 1", 9).Root()));
}

TEST(PositionPatterns, LastMovesThatTakeTheQueenOrFreeARimPiece)
{
    TRootPosition capture("7k/8/8/3q4/8/8/8/3QK3 w - - 0 1", 9);
    TChessboard* taken = PlayMove(capture.Root(), "d1d5");
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(WasBlackQueenJustCaptured(*taken));
    // Ba7 hemmed in by the b8 knight steps to b6, covered by the c7 pawn.
    TRootPosition rim("1n4k1/b1p5/8/8/8/8/8/4K3 b - - 0 1", 8);
    TChessboard* freed = PlayMove(rim.Root(), "a7b6");
    ASSERT_NE(freed, nullptr);
    EXPECT_TRUE(DidBlackFreeRimPiece(*freed));
    // The knight leaves b8, a square the a7 bishop covered.
    TChessboard* knight = PlayMove(rim.Root(), "b8c6");
    ASSERT_NE(knight, nullptr);
    EXPECT_FALSE(DidBlackFreeRimPiece(*knight));
}

TEST(PositionPatterns, TheQueenTakenOff)
{
    TRootPosition root("7k/8/8/8/8/8/8/3QK3 w - - 0 1", 9);
    TChessboard& b = root.Root();
    EXPECT_EQ(RemoveWhiteQueen(b), 3);
    EXPECT_EQ(b.m_squares[3], EMPTY);
    EXPECT_EQ(b.m_nWhiteQueens, 0);
    EXPECT_EQ(RemoveWhiteQueen(b), 255);
}

TEST(PositionPatterns, SingleWhiteRookMaterial)
{
    // A lone rook, the b4 pawn blocked by b5, the first rank clear but for
    // the rook: the sweeping-rook material.  Too short a problem, or a pawn
    // that can still move, spoils it.
    EXPECT_TRUE(TestSingleWhiteRookMaterial(TRootPosition("7k/8/8/1p6/1P6/8/7K/R7 w - - 0 1", 15).Root()));
    EXPECT_FALSE(TestSingleWhiteRookMaterial(TRootPosition("7k/8/8/1p6/1P6/8/7K/R7 w - - 0 1", 13).Root()));
    EXPECT_FALSE(TestSingleWhiteRookMaterial(TRootPosition("7k/8/8/1p6/8/1P6/7K/R7 w - - 0 1", 15).Root()));
    EXPECT_EQ(CountUnblockedWhitePawns(TRootPosition("7k/8/8/1p6/8/1P6/7K/R7 w - - 0 1", 15).Root()), 1);
}
