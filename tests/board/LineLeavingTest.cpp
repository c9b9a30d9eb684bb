// Whether a white man can move other than along one line through it.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "support/TestMoves.h"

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
        EXPECT_EQ(root.Root().TestKnightOrPieceReach(s & 7, s >> 3, c.df, c.dr), c.bMoves)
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
    EXPECT_FALSE(after.CanBlackPieceLeaveLine(d4 & 7, d4 >> 3, 0, 1));
    EXPECT_TRUE(after.CanBlackPieceLeaveLine(d4 & 7, d4 >> 3, 1, 1));
}
