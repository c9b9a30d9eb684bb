#include <gtest/gtest.h>

#include <algorithm>

#include "board/node/NodeStack.h"
#include "search/heuristics/preselectionpredicates/FirstPassPredicates.h"
#include "search/heuristics/common/PromotedPieceTrace.h"
#include "search/runtime/SearchRoot.h"
#include "support/BoardFixtures.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

// A bare black king on the square, the white king in the far corner.
TChessboard WithBlackKingOn(const char* square)
{
    char placement[64];
    std::fill(placement, placement + 64, '.');
    placement[Sq(square)] = 'k';
    placement[square[0] >= 'e' ? Sq("a8") : Sq("h1")] = 'K';
    return test_support::BoardFromFen(test_support::PlacementOf(placement) + " w - - 0 1");
}

} // namespace

TEST(FirstPassPredicates, KingEdgeSides)
{
    const struct {
        const char* king;
        int side;
    } cases[] = {{"a1", -1}, {"a4", 1}, {"d8", 2}, {"b5", 1}, {"b2", -1}, {"d4", -1},
                 {"h5", 3},  {"e1", 0}, {"g7", -1}, {"c7", 2}, {"c2", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetBlackKingEdgeSide(WithBlackKingOn(c.king)), c.side) << c.king;

    const TChessboard a4 = WithBlackKingOn("a4");
    EXPECT_EQ(IsFarAlongKingEdge(a4, Sq("a6")), 1);
    EXPECT_EQ(IsFarAlongKingEdge(a4, Sq("a5")), 0);
    EXPECT_EQ(IsVeryFarAlongKingEdge(a4, Sq("a6")), 0);
    EXPECT_EQ(IsVeryFarAlongKingEdge(a4, Sq("a7")), 1);
    EXPECT_EQ(IsFarAlongKingEdge(WithBlackKingOn("e4"), Sq("a6")), -1);
}

TEST(FirstPassPredicates, PawnFiles)
{
    const struct {
        const char* fen;
        bool bBlocked;
    } cases[] = {
        {"4k3/8/2p5/8/8/8/8/4K3 w - - 0 1", false},  // c5 free
        {"4k3/8/2p5/2N5/8/8/8/4K3 w - - 0 1", true}, // stopped, nothing to take
        {"4k3/8/2p5/1NN5/8/8/8/4K3 w - - 0 1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasBlockedBlackPawnOnFile(test_support::BoardFromFen(c.fen), 2), c.bBlocked) << c.fen;

    const TChessboard b = test_support::BoardFromFen("4k3/4p3/8/4n3/8/4P3/8/R3K3 w - - 0 1");
    bool bPassed = false;
    EXPECT_EQ(FindPawnBelowOnFile(b, 4, 6, bPassed), 2); // e3, past the knight
    EXPECT_TRUE(bPassed);
    bPassed = false;
    EXPECT_EQ(FindPawnBelowOnFile(b, 4, 2, bPassed), 0); // the king on e1 is no pawn
    EXPECT_TRUE(bPassed);
    EXPECT_TRUE(IsBlackPawnAboveOnFile(b, 4, 3));
    EXPECT_FALSE(IsBlackPawnAboveOnFile(b, 3, 0));
    EXPECT_TRUE(IsPawnRunBelowSquareFree(b, Sq("g3")));  // the king on e1 stops the rook short of g1
    EXPECT_FALSE(IsPawnRunBelowSquareFree(b, Sq("b4"))); // b1 is guarded by the rook
}

TEST(FirstPassPredicates, PromotedAndLastMovedOfficers)
{
    TSearchRoot position("4k3/8/8/8/8/8/1p6/4K3 w - - 0 1", 7);
    TChessboard& root = position.Root();
    TChessboard& white = CopyToChildSlot(root);
    TMove step{Sq("e1"), Sq("e2"), 0, 0};
    ASSERT_TRUE(white.MakeWhiteMove(step));
    TChessboard& node = CopyToChildSlot(white);
    TMove promotion{Sq("b2"), Sq("b1"), 12, 0};
    ASSERT_NE(node.MakeBlackMove(promotion, false), 0);
    EXPECT_TRUE(IsPromotedBlackPiece(node, Sq("b1")));
    EXPECT_FALSE(IsPromotedBlackPiece(node, Sq("e8")));
    EXPECT_EQ(FindLastMovedBlackOfficer(node), Sq("b1"));
    EXPECT_EQ(FindLastMovedBlackOfficer(root), -1);

    TMove scores[] = {{0, 1, 0, 7}, {0, 2, 0, 7}, {0, 3, 0, 7}, {0, 4, 0, 9}};
    EXPECT_EQ(GetLeadingEqualScoreRun(scores, 4), 3);
    EXPECT_EQ(GetLeadingEqualScoreRun(scores, 2), 2);
    EXPECT_EQ(GetLeadingEqualScoreRun(scores + 3, 1), 1);
}

TEST(FirstPassPredicates, PawnSafeSquaresOnARay)
{
    // From b2 towards h8: c3 .. h8.  A black pawn on e5 covers d4 and f4
    // (off the ray); one on f6 covers e5 and g5, and is defended by g7.
    const TChessboard free = test_support::BoardFromFen("8/8/8/8/8/8/8/K6k w - - 0 1");
    EXPECT_EQ(CountPawnSafeSquaresOnRay(free, 1, 1, 1, 1), 6);
    const TChessboard loose = test_support::BoardFromFen("8/8/5p2/8/8/8/8/K6k w - - 0 1");
    EXPECT_EQ(CountPawnSafeSquaresOnRay(loose, 1, 1, 1, 1), 6); // f6 covers e5, but nothing defends it
    const TChessboard held = test_support::BoardFromFen("8/6p1/5p2/8/8/8/8/K6k w - - 0 1");
    EXPECT_EQ(CountPawnSafeSquaresOnRay(held, 1, 1, 1, 1), 5);
    EXPECT_EQ(CountPawnSafeSquaresOnRay(free, 7, 7, 1, 1), 0); // off the board at once
    // Any other black man but the king holds the square it covers: a knight
    // on g8 holds f6, a rook on c8 holds c3 and h8; the black king on g6 holds f6 and
    // g7 only as a king, which leaves them safe.
    const TChessboard knight = test_support::BoardFromFen("6n1/8/8/8/8/8/8/K6k w - - 0 1");
    EXPECT_EQ(CountPawnSafeSquaresOnRay(knight, 1, 1, 1, 1), 5);
    const TChessboard rook = test_support::BoardFromFen("2r5/8/8/8/8/8/8/K6k w - - 0 1");
    EXPECT_EQ(CountPawnSafeSquaresOnRay(rook, 1, 1, 1, 1), 4);
    const TChessboard king = test_support::BoardFromFen("8/8/6k1/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountPawnSafeSquaresOnRay(king, 1, 1, 1, 1), 6);
}
