// White men bearing on the black king's zone and the black king's freedom,
// on hand positions.

#include <gtest/gtest.h>

#include "board/node/SquareList.h"
#include "board/predicates/scans/KingZoneBearing.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(KingZoneBearing, PiecesOnTheZone)
{
    struct TCase {
        const char* fen;
        const char* piece;
        bool bears;
    } cases[] = {
        {"8/8/8/3k4/8/8/8/N3K3 w", "a1", false}, // three files and four ranks
        {"8/8/8/3k4/8/N7/8/4K3 w", "a3", true},  // three files, two ranks
        {"8/8/8/3k4/8/8/N7/4K3 w", "a2", false}, // three and three
        {"8/8/8/3k4/8/8/8/1R2K3 w", "b1", false}, // two files away, open file
        {"8/8/8/3k4/8/8/8/2R1K3 w", "c1", true},  // one file away, open to rank 4
        {"8/8/8/3k4/8/2P5/8/2R1K3 w", "c1", false},
        {"8/8/8/3k4/8/8/8/B3K3 w", "a1", true},   // the long diagonal
        {"8/8/8/3k4/8/8/1P6/B3K3 w", "a1", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(DoesWhitePieceBearOnBlackKingZone(b, SquareOf(c.piece)), c.bears);
    }
    TChessboard counts = BoardFromFen("8/8/8/3k4/8/N7/8/2R1K2Q w");
    EXPECT_EQ(CountWhiteMajorPiecesNearBlackKing(counts), 2); // the queen on the long diagonal
    EXPECT_EQ(CountWhiteMinorPiecesNearBlackKing(counts), 1);
    counts.m_bWhitePieceSquaresValid = 1;
    counts.m_nWhiteQueens = 0; // a stale tracked square is not read
    EXPECT_EQ(CountWhiteQueensNearBlackKing(counts), 0);
}

TEST(KingZoneBearing, KingFreedom)
{
    // Two white queens, or a queen and a pawn: outside the ending, always 1.
    TChessboard twoQueens = BoardFromFen("8/8/8/3k4/8/8/1p1q4/QQ2K3 w");
    EXPECT_TRUE(Unchanged(twoQueens, [&] { return IsBlackKingConfinedInQueenEnding(twoQueens); }));
    TChessboard free = BoardFromFen("8/8/8/3k4/8/8/1p1q4/Q3K3 w");
    EXPECT_FALSE(Unchanged(free, [&] { return IsBlackKingConfinedInQueenEnding(free); }));

    TChessboard boxed = BoardFromFen("k7/8/1Q6/8/8/8/8/4K3 b");
    EXPECT_FALSE(CanBlackKingReachSafeSquareInMoves(boxed, 1, 0, 7));
    TChessboard open = BoardFromFen("k7/8/8/8/8/8/8/4K3 b");
    EXPECT_TRUE(CanBlackKingReachSafeSquareInMoves(open, 1, 0, 7));

    TChessboard pawns = BoardFromFen("4k3/8/8/8/8/8/5P2/4K3 w");
    EXPECT_FALSE(HasKingOrPawnNearFileBelowRank(pawns, 6, 0));
    EXPECT_TRUE(HasKingOrPawnNearFileBelowRank(pawns, 6, 2));
    EXPECT_FALSE(HasKingOrPawnNearFileBelowRank(pawns, 1, 8));

    TSquareList list;
    for (const char* s : {"a3", "b2", "c4", "d1"})
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(SquareOf(s));
    EXPECT_EQ(CountSquaresNearBlackKing(BoardFromFen("8/8/8/8/8/1k6/8/4K3 w"), list), 2); // a3 by a2, b2 by b1

    // The king on h1 checked along the first rank: g1 is no flight, but g2 is.
    TChessboard king = BoardFromFen("4k3/8/8/8/8/8/8/r6K w");
    EXPECT_TRUE(HasUnattackedSquareNextToWhiteKing(king));
    TChessboard boxedKing = BoardFromFen("4k3/8/8/8/8/8/r7/r6K w");
    EXPECT_FALSE(HasUnattackedSquareNextToWhiteKing(boxedKing));
}

TEST(KingZoneBearing, BlockingNearTheCheckedWhiteKing)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool blocked;
    } cases[] = {
        {"7k/8/8/8/8/n7/1p1K4/7q b - - 0 1", "h1e1", true},   // c1 and c2 are Black's
        {"7k/8/8/8/8/8/1p1K4/7q b - - 0 1", "h1e1", false},   // c2 is free
        {"7k/8/8/8/8/n7/1p1K4/7q b - - 0 1", "h1g1", false},  // no check
        {"7k/8/8/8/8/n2K4/1p6/7q b - - 0 1", "h1h3", false},  // b1 is on the king's diagonal
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard* child = PlayMove(root.Root(), c.move);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Unchanged(*child, [&] { return CanPawnBeBlockedNearWhiteKing(*child, SquareOf("b2")); }), c.blocked);
        EXPECT_FALSE(CanPawnBeBlockedNearWhiteKing(*child, SquareOf("b3")));
    }
}

TEST(KingZoneBearing, KnightNearTheWhiteKing)
{
    // The knight on b4 has checking steps (c2, d3), but every square a jump
    // from it lies at an odd distance from the white king: never an answer.
    TRootPosition root("7k/8/8/8/1n6/8/8/4K3 w - - 0 1");
    for (const char* s : {"a2", "c2", "d3", "d5", "c6", "a6"})
        EXPECT_FALSE(CanBlackKnightReachWhiteKing(root.Root(), SquareOf(s))) << s;
    EXPECT_FALSE(CanBlackKnightReachWhiteKing(root.Root(), NO_SQUARE));
}
