#include <gtest/gtest.h>

#include <memory>

#include "board/RootPosition.h"
#include "board/SpecialHeuristics.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

struct THeurParamsTest : testing::Test {
    std::unique_ptr<TRootPosition> m_position = std::make_unique<TRootPosition>("4k3/8/3n4/8/2b5/8/8/4K3 w - - 0 1");
    TChessboard& Root() { return m_position->Root(); }
    TBoardSolveFields& State() { return Root().m_pContext->Fields(); }
    uint32_t Word(uint32_t mask)
    {
        Root().m_specialHeuristics = mask;
        return Root().ComputeHeurParams();
    }
};

} // namespace

TEST_F(THeurParamsTest, PackedSettings)
{
    EXPECT_EQ(Word(0), 0u);
    EXPECT_EQ(Word(SH_SKIPWORSTWHITEMOVES), 1u);
    State().m_bKeepKingOnTheEdgeStrict = 1;
    EXPECT_EQ(Word(SH_KEEPKINGONTHEEDGE), 8u);
    Root().m_kingFlags |= KF_HEURISTIC_GENERATION; // lifts the strict rule
    EXPECT_EQ(Word(SH_KEEPKINGONTHEEDGE), 0u);
    Root().m_kingFlags &= static_cast<uint16_t>(~KF_HEURISTIC_GENERATION);
    State().m_bKeepKingOnTheEdgeStrict = 0;

    State().m_nKingNearCornerParam = -1;
    uint32_t minusOne = Word(SH_KEEPKINGNEARCORNER);
    State().m_nKingNearCornerParam = 0;
    EXPECT_EQ(Word(SH_KEEPKINGNEARCORNER), minusOne);
    EXPECT_EQ(minusOne, 1u);

    // The steps follow the bits in ascending order: 0x4, then 0x40, then 0x4000.
    State().m_bEdgeInclCorner = 1;
    State().m_bSaveQueenRookOption = 1;
    uint32_t h = 16 * 0 + 1;     // SH_KEEPKINGONTHEEDGE: incl.corner
    h = 16 * h + 4;              // SH_KEEPKINGWITHINEXTEDGE: incl.corner
    h = 4 * h + 2;               // SH_SAVEQUEEN/ROOK: the option
    EXPECT_EQ(Word(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK), h);

    // The forced-mate part comes after all single bits, the single-queen byte last.
    State() = TBoardSolveFields{};
    State().m_nFFMKind = 3;
    State().m_byVerifyHeuristics = 1;
    State().m_nSingleQueenMateParam = 2;
    uint32_t e = 8 * (8 * 0 + 3);
    EXPECT_EQ(Word(SH_FINDFORCEDMATE | SH_SINGLEQUEENMATE), 4 * ((e + 1) * 2 - 28) + 2);
    State().m_bFFMCustom = 1;
    EXPECT_EQ(Word(SH_FINDFORCEDMATE), 2 * e - 18);
}

TEST_F(THeurParamsTest, GuardedFigureList)
{
    uint8_t d6 = static_cast<uint8_t>(SquareOf("d6")), c4 = static_cast<uint8_t>(SquareOf("c4"));
    EXPECT_EQ(Root().AddDontLetFigureUnblockSquare(d6), 0);
    EXPECT_TRUE(Root().m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(Root().AddDontLetFigureUnblockSquare(d6), 255); // already listed
    EXPECT_EQ(Root().AddDontLetFigureUnblockSquare(c4), 1);
    TGuardedFigureList& list = State().m_guardedFigures;
    EXPECT_EQ(list.m_nCount, 2);
    for (uint8_t s = 0; list.m_nCount < 8; ++s)
        Root().AddDontLetFigureUnblockSquare(static_cast<uint8_t>(40 + s));
    EXPECT_EQ(Root().AddDontLetFigureUnblockSquare(20), 255); // a ninth
    EXPECT_EQ(list.m_nCount, 8);

    // The packing counts the guarded figures among the root's black pieces.
    State().m_bGuardedListAtRoot = 1;
    list.m_nCount = 2;
    uint32_t g = (1u << 3) | (1u << 1) | (1u << 0); // k = 2 pieces + 1; c4 is the first, d6 the second
    EXPECT_EQ(Root().ComputeHeurParams(), 2 * g);

    Root().RemoveDontLetFigureUnblockSquare(0, nullptr);
    EXPECT_EQ(list.m_nCount, 1);
    EXPECT_EQ(list.m_currentSquares[0], c4);
    EXPECT_EQ(Root().m_dontLetFigureUnblockSquares[0], c4);
    uint8_t count = 1;
    Root().RemoveDontLetFigureUnblockSquare(0, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list.m_nCount, 1); // the given count was lowered instead
}

TEST_F(THeurParamsTest, GuardedFiguresFollowTheirMoves)
{
    Root().AddDontLetFigureUnblockSquare(static_cast<uint8_t>(SquareOf("d6")));
    TChessboard* white = PlayMove(Root(), "e1d1");
    ASSERT_NE(white, nullptr);
    TChessboard* black = PlayMove(*white, "d6f5");
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->m_dontLetFigureUnblockSquares[0], SquareOf("f5"));
    // Traced back to the root square.
    EXPECT_EQ(black->AddDontLetFigureUnblockSquare(static_cast<uint8_t>(SquareOf("c4"))), 1);
    EXPECT_EQ(State().m_guardedFigures.m_rootSquares[1], SquareOf("c4"));
}
