#include <gtest/gtest.h>

#include <string>

#include "board/node/SpecialHeuristics.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

// A root with its own solving state, on a problem, on the first pass.
struct TTextFixture {
    TSearchRoot position {"7k/8/8/8/8/8/8/K6Q w - - 0 1"};
    TSearchProblem problem;
    TChessboard& node = position.Root();
    TSolveState& st = SolveStateOf(node);

    TTextFixture()
    {
        node.m_pProblem = &problem;
        node.m_passState = PASS_QUICK;
    }
    std::string Describe(uint32_t mask, bool bQuick = false)
    {
        node.m_specialHeuristics = mask;
        return GetHeuristicsDescription(node, bQuick);
    }
    std::string Text(uint32_t bit) { return GetSpecialHeuristicsText(bit, &node); }
};

} // namespace

TEST(HeuristicTexts, DescriptionOfTheWorkedExample)
{
    TTextFixture f;
    f.st.m_bKeepKingOnTheEdgeStrict = 1;
    f.st.m_nFFMKind = 5;
    EXPECT_EQ(f.Describe(SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE, true),
              "SH_DONTLETKINGMOVE, SH_FINDFORCEDMATE(#2),  QuickMode");
    f.st.m_bKeepKingAlmostStrict = 1;
    EXPECT_EQ(f.Describe(SH_KEEPKINGONTHEEDGE), "SH_DONTLETKINGMOVE(excptns)");
}

TEST(HeuristicTexts, EmptyMaskQuickModeAndDynamicGuardRemark)
{
    TTextFixture f;
    EXPECT_EQ(f.Describe(0), "");
    EXPECT_EQ(f.Describe(0, true), " QuickMode");
    f.st.m_bCanApplyDlfuDynamically = 0;
    EXPECT_EQ(f.Describe(0, true), " QuickMode (CannotApplyDLFUDynamically)");
    EXPECT_EQ(f.Describe(SH_AREKINGSNEAR), "SH_AREKINGSNEAR (CannotApplyDLFUDynamically)");
    f.st.m_bCanApplyDlfuDynamically = 1;
    // The pass without heuristics and the safe mode never say QuickMode.
    f.node.m_passState = PASS_FINAL;
    EXPECT_EQ(f.Describe(SH_AREKINGSNEAR, true), "SH_AREKINGSNEAR");
    f.node.m_passState = PASS_HEURISTICS;
    f.problem.m_bSafeMode = 1;
    EXPECT_EQ(f.Describe(SH_AREKINGSNEAR, true), "SH_AREKINGSNEAR");
}

TEST(HeuristicTexts, UnnamedBitsAndOrder)
{
    TTextFixture f;
    EXPECT_EQ(f.Describe(0x80000000u | 0x100 | SH_AREKINGSNEAR), "SH_AREKINGSNEAR, ..., SH_ZUGZWANG");
}

TEST(HeuristicTexts, EdgeAndExtEdgeParameters)
{
    TTextFixture f;
    f.st.m_bKeepKingOnTheEdgeStrict = 1;
    f.st.m_nExtEdgeParamC = 3;
    EXPECT_EQ(f.Text(SH_KEEPKINGONTHEEDGE), "STRICT,,C3f");
    // The exact texts only are replaced by SH_DONTLETKINGMOVE.
    EXPECT_EQ(f.Describe(SH_KEEPKINGONTHEEDGE), "SH_KEEPKINGONTHEEDGE(STRICT,,C3f)");
    f.st.m_bEdgeInclCorner = 1;
    EXPECT_EQ(f.Text(SH_KEEPKINGONTHEEDGE), "STRICT,incl.corner,,C3f");
    f.st.m_bExtEdgeTextSeparate = 1;
    EXPECT_EQ(f.Text(SH_KEEPKINGONTHEEDGE), "STRICT,incl.corner");

    f.st.m_nExtEdgeParamC = 2;
    f.st.m_bExtEdgeCNoF = 1;
    f.st.m_bExtEdgeA = 1;
    f.st.m_wExtEdgeD = 3;
    f.st.m_wExtEdgeM = 4;
    f.st.m_bExtEdgeStrict = 1;
    EXPECT_EQ(f.Text(SH_KEEPKINGWITHINEXTEDGE), "C2,A,D3,M4,incl.corner,strict");
    f.st.m_bKeepKingOnTheEdgeStrict = 0;
    f.st.m_bEdgeInclCorner = 0;
    f.st.m_bExtEdgeTextSeparate = 0;
    // Without strictness the ext-edge values follow with a single comma; the
    // edge switch leaves out "incl.corner" of the ext-edge steps only.
    EXPECT_EQ(f.Text(SH_KEEPKINGONTHEEDGE), "C2,A,D3,M4,strict");
}

TEST(HeuristicTexts, GuardedFigureList)
{
    TTextFixture f;
    EXPECT_EQ(f.Describe(SH_DONTLETFIGUREUNBLOCK), "SH_DONTLETFIGUREUNBLOCK");
    f.st.m_bGuardedFiguresEff = 1;
    EXPECT_EQ(f.Describe(SH_DONTLETFIGUREUNBLOCK), "SH_DONTLETFIGUREUNBLOCK(EFF)");
    f.st.m_guardedFigures.m_nCount = 2;
    f.st.m_guardedFigures.m_currentSquares[0] = 7;
    f.st.m_guardedFigures.m_currentSquares[1] = 35;
    EXPECT_EQ(f.Text(SH_DONTLETFIGUREUNBLOCK), "EFF,H1,D5");
    f.st.m_bGuardedFiguresEff = 0;
    f.st.m_guardedFigures.m_nCount = 3;
    f.st.m_guardedFigures.m_currentSquares[1] = 64;
    f.st.m_guardedFigures.m_currentSquares[2] = 0;
    EXPECT_EQ(f.Text(SH_DONTLETFIGUREUNBLOCK), "H1,,A1");
    // A count out of range never reads past the eight squares.
    f.st.m_guardedFigures.m_nCount = 200;
    EXPECT_EQ(f.Text(SH_DONTLETFIGUREUNBLOCK), "");
}

TEST(HeuristicTexts, ForcedMateKinds)
{
    TTextFixture f;
    const char* expected[] = {"", "", "CheckOnly", "#1", "#1+", "#2", "#2+", "#3", "#4", "#5"};
    for (uint8_t kind = 0; kind < 10; ++kind) {
        f.st.m_nFFMKind = kind;
        EXPECT_EQ(f.Text(SH_FINDFORCEDMATE), expected[kind]) << int(kind);
    }
    f.st.m_nFFMKind = 1;
    f.st.m_bFFMCycleTwice = 1;
    EXPECT_EQ(f.Text(SH_FINDFORCEDMATE), "-Custom");
    f.st.m_nFFMKind = 6;
    f.st.m_bFFMInitialEdgePass = 1;
    EXPECT_EQ(f.Text(SH_FINDFORCEDMATE), "#2+-Preliminary-Custom");
    f.st.m_byVerifyHeuristics = 1;
    EXPECT_EQ(f.Text(SH_FINDFORCEDMATE), "#2+-WithOtherHeuristics-Preliminary-Custom");
}

TEST(HeuristicTexts, SquareAndNumberParameters)
{
    TTextFixture f;
    f.st.m_nKingNearCornerParam = -2;
    EXPECT_EQ(f.Text(SH_KEEPKINGNEARCORNER), "2M");
    f.st.m_nKingNearCornerParam = 3;
    EXPECT_EQ(f.Text(SH_KEEPKINGNEARCORNER), "3S");
    f.st.m_nKingNearCornerParam = 0;
    EXPECT_EQ(f.Text(SH_KEEPKINGNEARCORNER), "0M");

    f.problem.m_byKeyLineFile = 2;
    EXPECT_EQ(f.Text(SH_KEYLINE), "C");
    f.problem.m_wKeyDiagonal = 0x3F00;
    EXPECT_EQ(f.Text(SH_KEYDIAGONAL), "A1-H8");

    f.st.m_SeaSnake.m_sqSeaSnakeFrom = 28;
    EXPECT_EQ(f.Text(SH_SEASNAKE), "E4,");
    f.st.m_chSeaSnakeCount = 3;
    EXPECT_EQ(f.Text(SH_SEASNAKE), "E4,,3");

    EXPECT_EQ(f.Text(SH_DONTLEAVEMAINDIAGONAL), "");
    f.st.m_sqMainDiagonal = 9;
    EXPECT_EQ(f.Text(SH_DONTLEAVEMAINDIAGONAL), "B2");
    f.st.m_nDontLoseFiguresPawns = 1;
    EXPECT_EQ(f.Text(SH_DONTLOSEANYFIGURES), "incl.pawns");
    f.st.m_nDontLoseFiguresPawns = 3;
    EXPECT_EQ(f.Text(SH_DONTLOSEANYFIGURES), "incl.pawnsBeforePromo");
    f.st.m_bDontLetPromotedStrict = 1;
    EXPECT_EQ(f.Text(SH_DONTLETPROMOTEDFIGUREMOVE), "strict");
    EXPECT_EQ(f.Text(SH_DONTLETPROMOTEDQUEENMOVE), "strict");
    f.st.m_bStrictSurround = 1;
    EXPECT_EQ(f.Text(SH_ASSERTBLACKKINGSURROUNDED), "strict");

    f.node.m_moveFlags = static_cast<uint8_t>((f.node.m_moveFlags & ~MF_ONE_COLOR_MASK) | 3);
    EXPECT_EQ(f.Text(SH_ONECOLORPLAYPOSSIBLE), "SeparatedBlackBishop");
    EXPECT_EQ(GetSpecialHeuristicsText(SH_KEYLINE, nullptr), "");
    EXPECT_EQ(f.Text(SH_AREKINGSNEAR), "");
}
