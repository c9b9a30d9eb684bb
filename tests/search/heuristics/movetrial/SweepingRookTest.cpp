#include <gtest/gtest.h>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/movetrial/SweepingRook.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

TEST(SweepingRook, TheRookTakesALoosePawnOnItsFile)
{
    const struct {
        const char* fen;
        int expected;
    } cases[] = {
        // a5 is loose and its rank open to the king on h8; h4 is the other pawn.
        {"7k/8/8/p7/7p/8/8/R5K1 w - - 0 1", -SquareOf("a5")},
        {"7k/8/8/p7/7p/8/8/6K1 w - - 0 1", 0},            // no white rook
        {"7k/8/8/8/8/8/8/R5K1 w - - 0 1", 0},             // no black pawn
        {"7k/8/8/p7/7p/8/1pp5/R5K1 w - - 0 1", 0},        // the second pawn stands on the second rank
        // b6 defends a5, but the rook wins b6 itself from the corner b1.
        {"7k/8/1p6/p7/7p/8/8/R5K1 w - - 0 1", SquareOf("b6")},
        {"7k/8/8/p3b3/7p/8/8/R5K1 w - - 0 1", -SquareOf("a5")}, // one loose black man on the way
        // The way ends before the king's file: the king on the pawn's rank
        // is no second man on it.
        {"8/8/8/p2n3k/7p/4p2b/2K5/R7 w - - 0 1", -SquareOf("a5")},
        // The first loop passes over the only pawn; the corner test on the
        // rook's own file then wins it.
        {"7k/8/8/p7/8/8/8/R5K1 w - - 0 1", -SquareOf("a5")},
        // A black man between the rook and the pawn closes that file.
        {"7k/8/8/p7/8/n7/8/R5K1 w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        EXPECT_EQ(AnalyzeSweepingRook(position.Root()), c.expected) << c.fen;
    }
}

// With the unblock heuristic the capture is played first: one the board
// refuses (the rook pinned to its king) gives no plan.  The knight on d3
// keeps the later corner test on the rook's file from naming d5.
TEST(SweepingRook, TheCaptureIsTriedUnderTheUnblockHeuristic)
{
    for (const bool bUnblock : {false, true}) {
        TSearchRoot open("7k/8/8/p7/7p/8/8/R5K1 w - - 0 1", 9);
        TSearchRoot pinned("7k/8/8/3p4/7p/3n4/8/q2R3K w - - 0 1", 9);
        if (bUnblock) {
            open.Root().m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
            pinned.Root().m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
        }
        EXPECT_EQ(AnalyzeSweepingRook(open.Root()), -SquareOf("a5"));
        EXPECT_EQ(AnalyzeSweepingRook(pinned.Root()), bUnblock ? 0 : -SquareOf("d5"));
    }
}

TEST(SweepingRook, WhiteWinsABlackOfficer)
{
    const struct {
        const char* fen;
        bool expected;
    } cases[] = {
        {"7k/8/2p5/3q4/5N2/8/8/6K1 w - - 0 1", true},  // a defended queen a knight attacks
        {"7k/8/2p5/3q4/8/8/8/3Q2K1 w - - 0 1", false}, // ... that only the queen attacks
        {"7k/8/8/3r4/8/8/8/3Q2K1 w - - 0 1", true},    // an undefended rook
        {"7k/8/2p5/3r4/8/8/8/3Q2K1 w - - 0 1", false}, // a defended rook no pawn takes
        {"7k/8/2p5/3r4/4P3/8/8/6K1 w - - 0 1", true},  // ... that a pawn takes
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        EXPECT_EQ(CanWhiteWinBlackOfficerAtOnce(position.Root()), c.expected) << c.fen;
    }
}

TEST(SweepingRook, BlackReattacksTheSquare)
{
    // After Rc1 (Black to move) the pawn on c5 is watched: the bishop on f8
    // can come back to d6 or e7 to defend it; a king far away cannot.
    TSearchRoot bishop("5b1k/8/8/2p5/8/8/8/2R3K1 b - - 0 1", 8);
    EXPECT_TRUE(CanBlackReattackSquare(bishop.Root(), SquareOf("c5")));
    TSearchRoot alone("7k/8/8/2p5/8/8/8/2R3K1 b - - 0 1", 8);
    EXPECT_FALSE(CanBlackReattackSquare(alone.Root(), SquareOf("c5")));
    // A knight jump to d3 reaches it.
    TSearchRoot knight("7k/8/8/2p5/8/8/5n2/2R3K1 b - - 0 1", 8);
    EXPECT_TRUE(CanBlackReattackSquare(knight.Root(), SquareOf("c5")));
}
