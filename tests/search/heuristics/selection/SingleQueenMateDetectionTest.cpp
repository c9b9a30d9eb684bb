// The single-queen pattern: every black man but the king immobile, every
// white man but the queen blockaded under a protected black pawn.

#include <gtest/gtest.h>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/selection/SingleQueenMateDetection.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"

using namespace test_support;

namespace {

// Black's bishops a8 and g1 boxed in by their own pawns; White's king, rook
// and pawn stand under black pawns that the bishops protect.
constexpr const char* kPattern = "b3k3/1p6/1P6/8/8/3Q4/5p1p/5RbK w - - 0 1";

} // namespace

TEST(SingleQueenMateDetection, ThePatternAndItsGates)
{
    {
        TSearchRoot position(kPattern, 9);
        EXPECT_TRUE(Unchanged(position.Root(), [&] { return IsSingleQueenMatePosition(position.Root(), false); }));
    }
    {
        TSearchRoot shallow(kPattern, 7);
        EXPECT_FALSE(IsSingleQueenMatePosition(shallow.Root(), false));
    }
    {
        // One black officer only.
        TSearchRoot one("4k3/1p6/1P6/8/8/3Q4/5p1p/5RbK w - - 0 1", 9);
        EXPECT_FALSE(IsSingleQueenMatePosition(one.Root(), false));
    }
    {
        // Two queens go to the lone-pawn rule, which they fail.
        TSearchRoot two("b3k3/1p6/1P6/8/8/3Q4/Q4p1p/5RbK w - - 0 1", 9);
        EXPECT_FALSE(IsSingleQueenMatePosition(two.Root(), false));
    }
    {
        // The rook is free: no blockade.
        TSearchRoot free("b3k3/1p6/1P6/8/8/3Q4/7p/5RbK w - - 0 1", 9);
        EXPECT_FALSE(IsSingleQueenMatePosition(free.Root(), false));
    }
}

TEST(SingleQueenMateDetection, TheSwitch)
{
    {
        // Black in check: never, and the mask is left alone.
        TSearchRoot position("b3k3/1p6/1P6/8/8/4Q3/5p1p/5RbK b - - 0 1", 10);
        TChessboard& node = position.Root();
        EXPECT_FALSE(Unchanged(node, [&] { return TryEnableSingleQueenMate(node); }));
        EXPECT_EQ(SolveStateOf(node).m_bSingleQueenMatePawnMode, -1);
    }
    {
        // Already on, the pattern failing: on, and nothing changed.
        TSearchRoot position("4k3/8/8/8/8/3Q4/8/7K w - - 0 1", 9);
        TChessboard& node = position.Root();
        node.m_specialHeuristics |= SH_SINGLEQUEENMATE;
        EXPECT_TRUE(Unchanged(node, [&] { return TryEnableSingleQueenMate(node); }));
    }
    {
        // The pattern with target squares: on, kind 0, the squares packed
        // and the found moves emptied.
        TSearchRoot position(kPattern, 9);
        TChessboard& node = position.Root();
        SolveStateOf(node).m_vFoundMoves.AddUnique(PackMove(12, 28));
        const bool bOn = TryEnableSingleQueenMate(node);
        EXPECT_TRUE(bOn);
        EXPECT_TRUE(node.m_specialHeuristics & SH_SINGLEQUEENMATE);
        const TSolveState& st = SolveStateOf(node);
        EXPECT_EQ(st.m_bSingleQueenMatePawnMode, 0);
        EXPECT_NE(st.m_SingleQueenMateSquares, 255u);
        EXPECT_EQ(st.m_vFoundMoves.Size(), 0u);
        // Through the search context, as the move makers ask.
        TSearchRoot again(kPattern, 9);
        EXPECT_EQ(again.Context().TryEnableSingleQueenMate(again.Root()), bOn);
    }
}

TEST(SingleQueenMateDetection, TheDisplayTwinIgnoresTheDepth)
{
    // The first-rank box of bishops and rooks with one ply left: too shallow
    // for the searches' tests, a pattern on the displayed board.
    constexpr const char* kBox = "7k/8/8/3Q4/8/8/p1p1p1p1/Kbrbrbrb w - - 0 1";
    TSearchRoot search(kBox, 1);
    EXPECT_FALSE(TryEnableSingleQueenMate(search.Root()));
    TSearchRoot display(kBox, 1);
    TChessboard& node = display.Root();
    EXPECT_TRUE(TryEnableSingleQueenMateForDisplay(node));
    EXPECT_TRUE(node.m_specialHeuristics & SH_SINGLEQUEENMATE);
    EXPECT_EQ(SolveStateOf(node).m_bSingleQueenMatePawnMode, 1);
    TSearchRoot check("b3k3/1p6/1P6/8/8/4Q3/5p1p/5RbK b - - 0 1", 10);
    EXPECT_FALSE(TryEnableSingleQueenMateForDisplay(check.Root()));
}
