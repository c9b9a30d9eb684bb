// The promotion shortcuts on hand positions: the black king's reach, the
// squares touching it, black men on the last squares, and the mirror test
// for Black's pawns.

#include <gtest/gtest.h>

#include "board/node/BoardSolveFields.h"
#include "board/node/NodeStack.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(PawnRaceTests, WhitePawnOnTheSeventh)
{
    struct TCase {
        const char* fen;
        bool stepSafe, anyUnstoppable;
    } cases[] = {
        {"8/6P1/8/8/8/8/8/k6K w", true, true},
        // g8 touches the king and there is nothing to take.
        {"7k/6P1/8/8/8/8/8/K7 w", false, false},
        // c8 touches the king, but b8 is free: the knight does not cover it.
        {"2nk4/1P6/8/8/8/8/8/K7 w", true, false},
        // The rook covers b8; taking it on a8 is safe.
        {"r2k4/1P6/8/8/8/8/8/K7 w", true, false},
        // The rook covers b8 and the knight guards a8.
        {"r2k4/1P6/1n6/8/8/8/8/K7 w", false, false},
        // A rook far off on the pawn's file stops it; the king does not.
        {"8/1P6/8/8/8/8/1r6/K6k w", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(Unchanged(b, [&] { return IsWhitePawnStepSafe(b); }), c.stepSafe);
        EXPECT_EQ(Unchanged(b, [&] { return AnyWhitePawnSatisfies(b); }), c.anyUnstoppable);
    }
}

TEST(PawnRaceTests, KingReachAndBlackMen)
{
    struct TCase {
        const char* fen;
        const char* pawn;
        bool unstoppable;
    } cases[] = {
        {"8/4k3/8/4P3/8/8/8/K7 w", "e5", false}, // two squares in front
        {"8/8/8/4P3/8/4k3/8/K7 w", "e5", true},  // two ranks behind
        {"8/8/8/4P3/5k2/8/8/K7 w", "e5", false}, // one rank behind, next to it
        // Only pawns beside the king: their play does not count.
        {"8/8/4p3/4P3/8/8/8/K5k1 w", "e5", true},
        {"4r3/8/8/4P3/8/8/8/K5k1 w", "e5", false},
        {"8/8/8/4P3/8/8/8/K3n1k1 w", "e5", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(IsPromotingWhitePawnUnstoppable(b, SquareOf(c.pawn)), c.unstoppable);
    }
}

TEST(PawnRaceTests, LowBlackPawns)
{
    struct TCase {
        const char* fen;
        uint8_t found;
    } cases[] = {
        {"7K/8/8/8/8/8/1p6/7k b", 9},
        {"1R5K/8/8/8/8/8/1p6/7k b", NO_SQUARE}, // the rook covers b1 and b2
        {"7k/8/8/8/8/8/1p6/2K5 b", NO_SQUARE},  // the white king stands by
        // The scan stops at the lowest pawn when it stands above the second rank.
        {"7K/8/8/8/8/2p5/8/7k b", NO_SQUARE},
        {"7K/8/8/8/8/1R6/1p4p1/7k b", 14}, // b2 is stopped, g2 is not
        {"7K/8/8/8/8/8/8/7k b", NO_SQUARE},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(FindBlackPawnOnLowRanks(b), c.found);
    }
}

TEST(PawnRaceTests, WatchedPieceWithAFreeFileAhead)
{
    struct TCase {
        const char* fen;
        std::initializer_list<const char*> line;
        const char* square;
        bool expected;
        const char* why;
    };
    // The rook watched from a1 stands on c1 after Rc1.
    const TCase cases[] = {
        {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1c1", "h8g8"}, "d4", true, "c-file open"},
        {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1c1", "h8g8"}, "f4", false, "three files away"},
        {"7k/8/8/1p6/8/8/8/R3K3 w - - 0 1", {"a1c1", "h8g8"}, "c4", false, "b5 beside the path"},
        {"7k/8/8/8/8/8/1p6/R3K3 w - - 0 1", {"a1c1", "h8g8"}, "c4", true, "b2 beside the first square only"},
        {"7k/8/8/2K5/8/8/8/R7 w - - 0 1", {"a1c1", "h8g8"}, "b4", true, "the white king on the way"},
        {"7k/8/2n5/8/8/8/8/R3K3 w - - 0 1", {"a1c1", "h8g8"}, "c4", false, "a knight on c6"},
        {"7k/8/8/8/8/8/r6P/R3K3 w - - 0 1", {"e1f1", "a2a1"}, "a4", false, "the rook was taken"},
    };
    for (const TCase& c : cases) {
        TRootPosition root(c.fen, 9);
        root.Root().m_pContext->Fields().m_watchedRootSquares.m_squares[0] = static_cast<uint8_t>(SquareOf("a1"));
        TChessboard* node = PlayLine(root.Root(), c.line);
        ASSERT_NE(node, nullptr) << c.why;
        EXPECT_EQ(Unchanged(*node, [&] { return HasWatchedPieceFreePathAhead(*node, SquareOf(c.square)); }), false)
            << "empty list: " << c.why;
        root.Root().m_pContext->Fields().m_watchedRootSquares.m_nCount = 1;
        EXPECT_EQ(Unchanged(*node, [&] { return HasWatchedPieceFreePathAhead(*node, SquareOf(c.square)); }), c.expected)
            << c.why;
    }
}
