// Whether a white man can move other than along one line through it.

#include <gtest/gtest.h>

#include "board/checks/LineLeavingChecks.h"
#include "board/texts/RootPosition.h"
#include "support/TestMoves.h"
#include "board/movegen/LineLeaving.h"

using test_support::SquareOf;

TEST(LineLeaving, WhiteManMovesOffTheLine)
{
    const struct {
        const char* fen;
        const char* square;
        int df, dr;
        bool bMoves;
    } cases[] = {
        // The king's only free neighbour lies on the excluded line.
        {"7k/8/8/8/8/8/PP6/K7 w - - 0 1", "a1", 1, 0, false},
        {"7k/8/8/8/8/8/PP6/K7 w - - 0 1", "a1", 0, 1, true},
        // A rook pinned on its file still moves along the file.
        {"4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1", "e4", 1, 0, true},
        {"4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1", "e4", 0, 1, false},
        // A pinned knight has no move at all; a free one always has.
        {"4r2k/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4", 1, 0, false},
        {"7k/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4", 0, 1, true},
        // No white man on the square.
        {"7k/8/8/8/8/8/8/4K3 w - - 0 1", "e4", 1, 0, false},
        {"7k/8/8/8/4r3/8/8/4K3 w - - 0 1", "e4", 1, 0, false},
    };
    for (const auto& c : cases) {
        TRootPosition root(c.fen);
        const int s = SquareOf(c.square);
        EXPECT_EQ(TestKnightOrPieceReach(root.Root(), s & 7, s >> 3, c.df, c.dr), c.bMoves)
            << c.fen << " " << c.square << " (" << c.df << "," << c.dr << ")";
    }
}

// Black's twin is the pin-aware mobility test of one man: a pawn's step off
// a line is a push or a capture of a white man, never the en-passant capture
// onto an empty square.
TEST(LineLeaving, BlackManMovesOffTheLine)
{
    TRootPosition root("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    TChessboard* pAfter = test_support::PlayMove(root.Root(), "e2e4");
    ASSERT_NE(pAfter, nullptr);
    TChessboard& after = *pAfter;
    const int d4 = SquareOf("d4");
    EXPECT_FALSE(CanBlackPieceLeaveLine(after, d4 & 7, d4 >> 3, 0, 1));
    EXPECT_TRUE(CanBlackPieceLeaveLine(after, d4 & 7, d4 >> 3, 1, 1));
}

// A move of the black man off the line that no longer bears on the square,
// neither from where it lands nor through a line it opens.
TEST(LineLeaving, BlackManMoveThatStopsBearingOnSquare)
{
    const struct {
        const char* fen;
        const char* man;
        int dx, dy;
        const char* square;
        bool bFound;
    } cases[] = {
        // Every move along the file still bears on d2; one along the rank does not.
        {"7k/8/8/3r4/8/8/3p4/K7 w - - 0 1", "d5", 1, 0, "d2", false},
        {"7k/8/8/3r4/8/8/3p4/K7 w - - 0 1", "d5", 0, 1, "d2", true},
        // Each bishop move opens the rook's file onto d1.
        {"3r3k/8/8/3b4/8/8/8/K7 w - - 0 1", "d5", 1, 1, "d1", false},
        {"7k/8/8/3b4/8/8/8/K7 w - - 0 1", "d5", 1, 1, "d1", true},
        // No black man on the square.
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", "d5", 1, 0, "d1", false},
    };
    for (const auto& c : cases) {
        TRootPosition root(c.fen);
        const int s = SquareOf(c.man);
        EXPECT_EQ(HasBlackMoveAvoidingSquareTest(root.Root(), s & 7, s >> 3, c.dx, c.dy, SquareOf(c.square)), c.bFound)
            << c.fen << " " << c.man << " (" << c.dx << "," << c.dy << ") " << c.square;
    }
}
