#include <gtest/gtest.h>

#include "board/node/NodeStack.h"
#include "search/heuristics/preselection/PreselectionMobility.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

// The guarded black pawns: on the node at the root, on the root board below
// it, so a pawn White has taken since still counts.
TEST(PreselectionMobility, GuardedBlackPawnsAreCountedOnTheRootBoard)
{
    TSearchRoot position("4k3/8/5b2/3p4/4B3/8/8/4K3 w - - 0 1", 9);
    TChessboard& root = position.Root();
    EXPECT_EQ(CountGuardedBlackPawns(root), 0);
    TGuardedFigureList& guarded = root.m_pContext->Fields().m_guardedFigures;
    guarded.m_nCount = 2;
    for (int i = 0; i < 2; ++i)
        guarded.m_currentSquares[i] = guarded.m_rootSquares[i] = static_cast<uint8_t>(SquareOf(i == 0 ? "d5" : "f6"));
    EXPECT_EQ(CountGuardedBlackPawns(root), 1);

    TChessboard& child = CopyToChildSlot(root);
    TMove capture{static_cast<uint8_t>(SquareOf("e4")), static_cast<uint8_t>(SquareOf("d5")), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(capture));
    EXPECT_EQ(CountGuardedBlackPawns(child), 1);
}
