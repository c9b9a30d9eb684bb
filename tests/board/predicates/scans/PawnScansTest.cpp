#include <gtest/gtest.h>

#include <cstring>

#include "board/predicates/scans/PawnScans.h"
#include "support/BoardFixtures.h"
#include "support/TestMoves.h"

using test_support::BoardFromFen;
using test_support::SquareOf;

TEST(PawnScans, PawnChecks)
{
    const struct {
        const char* fen;
        bool bCheck;
    } cases[] = {
        {"8/8/8/4k3/8/8/3P4/K7 w - - 0 1", true},   // d2-d4 from the second rank
        {"8/8/8/4k3/8/3N4/3P4/K7 w - - 0 1", false}, // the way is blocked
        {"8/8/8/8/4k3/8/3P4/K7 w - - 0 1", true},    // d2-d3 by a single step
        {"8/8/8/4k3/3n4/4P3/8/K7 w - - 0 1", true},  // e3 takes on d4
        {"8/8/8/8/8/4k3/3P4/K7 w - - 0 1", false},   // king too low
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanWhitePawnGiveCheck(BoardFromFen(c.fen)), c.bCheck) << c.fen;
}

TEST(PawnScans, PromotionGuards)
{
    // The queen alone guards b1 against the b2 pawn.
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/1pQ5/7K w - - 0 1");
    const TChessboard before = b;
    EXPECT_FALSE(KeepsPromotionSquaresGuarded(b, SquareOf("c2"), SquareOf("c7")));
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    EXPECT_TRUE(KeepsPromotionSquaresGuarded(b, SquareOf("c2"), SquareOf("c8"))); // gives check
    EXPECT_TRUE(KeepsPromotionSquaresGuarded(b, SquareOf("c2"), SquareOf("b2"))); // takes the pawn
    EXPECT_TRUE(KeepsPromotionSquaresGuarded(b, SquareOf("c2"), SquareOf("c1"))); // still guards
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
}

TEST(PawnScans, MostAdvancedWhitePawn)
{
    EXPECT_EQ(ScanWhitePawns(BoardFromFen("k7/8/4P1P1/8/8/8/8/K7 w - - 0 1")), SquareOf("g6"));
    // g7 is attacked by a black bishop: e6 runs more cheaply.
    EXPECT_EQ(ScanWhitePawns(BoardFromFen("k7/8/4P1P1/8/8/8/1b6/K7 w - - 0 1")), SquareOf("e6"));
    EXPECT_EQ(ScanWhitePawns(BoardFromFen("k7/8/8/8/8/8/8/K7 w - - 0 1")), NO_SQUARE);
}

TEST(PawnScans, PromotionSquares)
{
    // b8 above the b7 pawn: the black king is its one attacker.
    TChessboard b = BoardFromFen("2k5/1P6/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CanPawnPromoteOnSquare(b, SquareOf("b8")), 1);
    // A white rook that can go there too: no.
    TChessboard r = BoardFromFen("2k5/1P6/8/8/8/8/8/KR6 w - - 0 1");
    EXPECT_EQ(CanPawnPromoteOnSquare(r, SquareOf("b8")), 0);
    // Two black attackers.
    TChessboard two = BoardFromFen("2k5/1P6/8/8/8/8/7b/K7 w - - 0 1");
    EXPECT_EQ(CanPawnPromoteOnSquare(two, SquareOf("b8")), 0);
    // Neither the white king beside d8 nor the c7 pawn can step onto it:
    // the a8 rook alone guards it.
    for (const char* fen : {"r7/3PK3/8/8/8/8/8/7k w - - 0 1", "r7/2PP4/8/8/8/8/8/K6k w - - 0 1"}) {
        TChessboard d = BoardFromFen(fen);
        EXPECT_EQ(CanPawnPromoteOnSquare(d, SquareOf("d8")), 1) << fen;
    }
}

TEST(PawnScans, PawnAheadAndSplitPawns)
{
    const TChessboard b = BoardFromFen("k7/1P6/8/2p5/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(HasBlackPawnAhead(b, 1, 6)); // a pawn on the seventh rank
    EXPECT_TRUE(HasBlackPawnAhead(b, 1, 2));
    EXPECT_FALSE(HasBlackPawnAhead(b, 4, 2));

    EXPECT_TRUE(HasSplitPromotingBlackPawns(BoardFromFen("7k/8/8/K7/8/P7/1p1p4/7R w - - 0 1")));
    EXPECT_FALSE(HasSplitPromotingBlackPawns(BoardFromFen("7k/8/8/K7/8/P7/1pp5/7R w - - 0 1")));
    // The rook off its first rank.
    EXPECT_FALSE(HasSplitPromotingBlackPawns(BoardFromFen("7k/8/8/K7/8/P7/1p1p3R/8 w - - 0 1")));
}
