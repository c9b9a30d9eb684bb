// The key white figure and its firm line.

#include <gtest/gtest.h>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/selection/KeyWhiteFigure.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "board/makers/HeurParams.h"

TEST(KeyWhiteFigure, RookBehindOneBlockerOnTheKingsFile)
{
    // No queens, one white rook and no black one: the rook e1 sees e8
    // through a white and a black knight, the key figure.  With a second
    // black man between it is not.
    TSearchRoot key("4k3/8/4n3/8/4N3/8/8/K3R3 w - - 0 1", 11);
    TChessboard& b = key.Root();
    b.m_specialHeuristics = 0;
    ASSERT_EQ(FindKeyWhiteFigure(b), 1);
    EXPECT_TRUE(b.m_specialHeuristics & SH_KEYWHITEFIGURE);
    EXPECT_EQ(SolveStateOf(b).m_keyFigure.m_sqKey, 4);
    EXPECT_EQ(SolveStateOf(b).m_keyFigure.m_sqBlocker, 44);
    EXPECT_EQ(SolveStateOf(b).m_keyFigure.m_bRook, 1);
    // The board's own readers (the makers, HeurParams) see the same record.
    EXPECT_EQ(b.m_pContext->Fields().m_keyFigure.m_sqKey, 4);
    const uint32_t withKey = ComputeHeurParams(b);
    b.m_pContext->Fields().m_keyFigure.m_sqKey = 255;
    EXPECT_NE(ComputeHeurParams(b), withKey);
    TSearchRoot two("4k3/8/4n3/4b3/4N3/8/8/K3R3 w - - 0 1", 11);
    two.Root().m_specialHeuristics = 0;
    EXPECT_EQ(FindKeyWhiteFigure(two.Root()), 0);
    EXPECT_FALSE(two.Root().m_specialHeuristics & SH_KEYWHITEFIGURE);
}
