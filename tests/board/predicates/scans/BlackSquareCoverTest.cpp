// Whether one black man can bring a square under Black's control in one move.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/scans/BlackSquareCover.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(BlackSquareCover, Cases)
{
    struct TCase {
        const char* fen;
        const char* from;
        const char* target;
        bool covers;
    } cases[] = {
        // The king two steps away: the common neighbour must be safe.
        {"4k3/8/8/8/8/8/8/4K3 b", "e8", "c6", true},
        {"4k3/8/8/1B6/8/8/8/4K3 b", "e8", "c6", false},
        // A pawn about to promote: a capture counts at once, a push only
        // when the new piece would attack the target.
        {"4k3/8/8/8/8/8/1p6/N3K3 b", "b2", "d5", true},
        {"4k3/8/8/8/8/8/1p6/4K3 b", "b2", "d5", false},
        {"4k3/8/8/8/8/8/1p6/4K3 b", "b2", "f5", true},
        // A rook already covering the target gains nothing; taking the
        // single white man between does.
        {"7k/8/8/8/8/8/7K/r7 b", "a1", "a5", false},
        {"7k/8/8/8/8/N7/7K/r7 b", "a1", "a5", true},
        // A rook round the corner of the rectangle.
        {"7k/8/8/8/8/8/7K/r7 b", "a1", "c5", true},
        {"7k/8/8/8/8/p7/7K/rN6 b", "a1", "c5", false},
        // A knight attacking the target with no other jump onto it.
        {"7k/8/8/8/8/8/7K/n7 b", "a1", "b3", false},
        // A bishop between the target and a black rook steps aside.
        {"7k/8/8/8/r2b4/8/7K/8 b", "d4", "g4", true},
        // A pinned knight: every useful jump leaves the pin line.
        {"4k3/4n3/8/8/8/8/8/4R1K1 b", "e7", "b4", false},
        {"4k3/4n3/8/8/8/8/8/R5K1 b", "e7", "b4", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.from + " " + c.target);
        TRootPosition root(c.fen);
        TChessboard& node = root.Root();
        EXPECT_EQ(Unchanged(node, [&] { return CanBlackPieceCoverSquareInOneMove(node, SquareOf(c.from), SquareOf(c.target)); }), c.covers);
    }
}

TEST(BlackSquareCover, CastlingOnlyWhileTheLineKeepsTheRight)
{
    TRootPosition root("4k2r/8/8/8/8/8/8/4K3 b k - 0 1");
    TChessboard& start = root.Root();
    EXPECT_TRUE(CanBlackPieceCoverSquareInOneMove(start, SquareOf("e8"), SquareOf("f4")));
    TChessboard* node = PlayMove(start, "h8h7");
    ASSERT_NE(node, nullptr);
    node = PlayMove(*node, "e1e2");
    ASSERT_NE(node, nullptr);
    node = PlayMove(*node, "h7h8");
    ASSERT_NE(node, nullptr);
    node = PlayMove(*node, "e2e1");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(Unchanged(*node, [&] { return CanBlackPieceCoverSquareInOneMove(*node, SquareOf("e8"), SquareOf("f4")); }));
}
