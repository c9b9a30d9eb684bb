// White men shut in by black pawns: the closed-square rule, the queen's and
// the bishop's tests, and the area below a black pawn.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "support/BruteForce.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

bool Closed(TChessboard& node, const char* square)
{
    return Unchanged(node, [&] { return IsSquareClosedToWhite(node, Sq(square) & 7, Sq(square) >> 3); });
}

} // namespace

TEST(ShutInPieces, ClosedSquares)
{
    {
        // The b2 pawn is blocked by the knight on b3 with nothing to take.
        TRootPosition blocked("4k3/8/8/8/8/1n6/1P6/4K3 w - - 0 1", 9);
        EXPECT_TRUE(Closed(blocked.Root(), "b2"));
        // A knight on c3 gives it a capture.
        TRootPosition capture("4k3/8/8/8/8/1nn5/1P6/4K3 w - - 0 1", 9);
        EXPECT_FALSE(Closed(capture.Root(), "b2"));
    }
    {
        // The d4 pawn is pinned on the long diagonal: it may take on c3 along
        // the pin, not on e3.
        TRootPosition pinned("7k/8/8/8/3p4/8/8/B3K3 w - - 0 1", 9);
        EXPECT_TRUE(Closed(pinned.Root(), "c3"));
        EXPECT_FALSE(Closed(pinned.Root(), "e3"));
    }
    {
        // A black rook defended by a pawn is no closed square.
        TRootPosition rook("4k3/8/4p3/3r4/8/8/8/4K3 w - - 0 1", 9);
        EXPECT_FALSE(Closed(rook.Root(), "d5"));
    }
}

TEST(ShutInPieces, QueenAndBishop)
{
    {
        // The queen in the corner: g1 and h2 and g2 closed and held.
        TRootPosition shut("4k3/8/8/8/8/6pp/5ppp/K5NQ w - - 0 1", 9);
        TChessboard& node = shut.Root();
        EXPECT_TRUE(Unchanged(node, [&] { return TestLinesThroughNeighbours(node, Sq("h1")); }));
        // Without the knight the first rank lets it out.
        TRootPosition open("4k3/8/8/8/8/6pp/5ppp/K6Q w - - 0 1", 9);
        EXPECT_FALSE(TestLinesThroughNeighbours(open.Root(), Sq("h1")));
    }
    {
        // The bishop's only way is over a7 toward b8: the answer is the test
        // of a bishop standing on a7, and the node is put back whole.
        TRootPosition position("2r1k3/2P5/1B1p4/p1p5/8/8/8/7K w - - 0 1", 9);
        TChessboard& node = position.Root();
        const bool bShut = Unchanged(node, [&] { return TestLinesThroughNeighboursDeep(node, Sq("b6")); });
        TRootPosition moved("2r1k3/B1P5/3p4/p1p5/8/8/8/7K w - - 0 1", 9);
        EXPECT_EQ(bShut, TestLinesThroughNeighboursDeep(moved.Root(), Sq("a7")));
        EXPECT_FALSE(TestLinesThroughNeighbours(node, 255));
    }
}

TEST(ShutInPieces, AreaBelowABlackPawn)
{
    // The white king on the pawn's way or beside it.
    TRootPosition onWay("4k3/8/8/8/8/8/3p4/3K4 b - - 0 1", 10);
    EXPECT_FALSE(TestAreaBelowBlackPawn(onWay.Root(), 3, 1));
    TRootPosition beside("4k3/8/8/8/8/8/2Kp4/8 b - - 0 1", 10);
    EXPECT_TRUE(Unchanged(beside.Root(), [&] { return TestAreaBelowBlackPawn(beside.Root(), 3, 1); }));
    // A free rook on a side file that reaches the way does not count.
    TRootPosition rook("4k3/8/8/8/8/8/3p4/4R2K b - - 0 1", 10);
    EXPECT_TRUE(TestAreaBelowBlackPawn(rook.Root(), 3, 1));
}
