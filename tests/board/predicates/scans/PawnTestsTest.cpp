// Pawns on their way to promotion: passing a lifted man, safe promotions,
// and a black pawn's reach.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/scans/PawnTests.h"
#include "support/BruteForce.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(PawnWayTests, PassedWithoutAMan)
{
    // The black pawn on e5 beside the d4 pawn's way: lifted, the way is free.
    TRootPosition position("7k/8/8/4p3/3P4/8/8/K7 w - - 0 1", 9);
    TChessboard& node = position.Root();
    EXPECT_FALSE(IsWhitePawnPassedWithoutPiece(node, Sq("d4"), Sq("a1")));
    EXPECT_TRUE(Unchanged(node, [&] { return IsWhitePawnPassedWithoutPiece(node, Sq("d4"), Sq("e5")); }));
}

TEST(PawnWayTests, SafePromotions)
{
    TRootPosition free("7k/1P6/8/8/8/8/8/K7 w - - 0 1", 9);
    EXPECT_TRUE(Unchanged(free.Root(), [&] { return IsWhitePromotionSafe(free.Root(), 1, 6, 1, 7); }));
    // A black rook guards b8.
    TRootPosition rook("5r1k/1P6/8/8/8/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(IsWhitePromotionSafe(rook.Root(), 1, 6, 1, 7));
    // The black king beside b8, nobody covering it.
    TRootPosition king("2k5/1P6/8/8/8/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(IsWhitePromotionSafe(king.Root(), 1, 6, 1, 7));
    // Pinned on the diagonal by the bishop: the push leaves the pin line.
    TRootPosition pin("2b4k/1P6/K7/8/8/8/8/8 w - - 0 1", 9);
    EXPECT_FALSE(IsWhitePromotionSafe(pin.Root(), 1, 6, 1, 7));
    // A queen on b8 checks the king on h8 along the free rank.
    EXPECT_TRUE(IsWhitePromotionSafeCheck(free.Root(), 1, 6, 1, 7));
    TRootPosition offLine("8/1P5k/8/8/8/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(IsWhitePromotionSafeCheck(offLine.Root(), 1, 6, 1, 7));
}

TEST(PawnWayTests, BlackPawnReach)
{
    TRootPosition open("7k/3p4/8/8/8/8/8/K7 w - - 0 1", 9);
    EXPECT_TRUE(CanBlackPawnReachSquare(open.Root(), 4, 3, Sq("d7")));
    TRootPosition blocked("7k/3p4/3N4/8/8/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(CanBlackPawnReachSquare(blocked.Root(), 4, 3, Sq("d7")));
    // Its own square counts only for the step form.
    EXPECT_FALSE(CanBlackPawnReachSquare(open.Root(), 3, 6, Sq("d7")));
    EXPECT_TRUE(CanBlackPawnReachSquareFrom(open.Root(), 3, 6, Sq("d7")));
}
