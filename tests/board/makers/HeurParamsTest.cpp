#include <gtest/gtest.h>

#include <memory>

#include "board/texts/RootPosition.h"
#include "board/node/SpecialHeuristics.h"
#include "support/BoardFixtures.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// The searches may not switch the guarded-figure heuristic on by themselves,
// so the base word's lowest bit stays clear and the figures' bits show alone.
struct THeurParamsTest : testing::Test {
    std::unique_ptr<TRootPosition> m_position = std::make_unique<TRootPosition>("4k3/8/3n4/8/2b5/8/8/4K3 w - - 0 1");
    TChessboard& Root() { return m_position->Root(); }
    TBoardSolveFields& State() { return Root().m_pContext->Fields(); }
    void SetUp() override { State().m_bCanApplyDlfuDynamically = 0; }
};

} // namespace

// The word is stored in the temporary-register files and the moves log, so
// each set-up pins its exact value.
TEST(HeurParams, PackedSettings)
{
    using TSetUp = void (*)(TChessboard&, TBoardSolveFields&);
    struct TCase {
        const char* m_pName;
        TSetUp m_pfnSetUp;
        uint32_t m_mask;
        uint32_t m_expected;
    };
    const TCase cases[] = {
        {"no heuristic", nullptr, 0, 0x0},
        {"skip worst white moves", nullptr, SH_SKIPWORSTWHITEMOVES, 0x1},
        {"strict edge", [](TChessboard&, TBoardSolveFields& s) { s.m_bKeepKingOnTheEdgeStrict = 1; }, SH_KEEPKINGONTHEEDGE,
         0x8},
        {"strict edge lifted by heuristic generation",
         [](TChessboard& b, TBoardSolveFields& s) {
             s.m_bKeepKingOnTheEdgeStrict = 1;
             b.m_kingFlags |= KF_HEURISTIC_GENERATION;
         },
         SH_KEEPKINGONTHEEDGE, 0x0},
        {"near corner -1 packs as 0",
         [](TChessboard&, TBoardSolveFields& s) { s.m_nKingNearCornerParam = -1; }, SH_KEEPKINGNEARCORNER, 0x1},
        {"near corner 0", [](TChessboard&, TBoardSolveFields& s) { s.m_nKingNearCornerParam = 0; },
         SH_KEEPKINGNEARCORNER, 0x1},
        {"key figure", [](TChessboard&, TBoardSolveFields& s) { s.m_keyFigure.m_sqKey = 12; }, SH_KEYWHITEFIGURE, 0xC},
        {"no key figure wraps around", nullptr, SH_KEYWHITEFIGURE, 0xFFFFFFFF},
        // The steps follow the bits in ascending order: 0x4, then 0x40, then 0x4000.
        {"edge, extended edge, save queen",
         [](TChessboard&, TBoardSolveFields& s) {
             s.m_bEdgeInclCorner = 1;
             s.m_bSaveQueenRookOption = 1;
         },
         SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK, 0x52},
        // The forced-mate part comes after all single bits, the single-queen byte last.
        {"forced mate and single queen",
         [](TChessboard&, TBoardSolveFields& s) {
             s.m_nFFMKind = 3;
             s.m_byVerifyHeuristics = 1;
             s.m_iSingleQueenMateTarget = 2;
         },
         SH_FINDFORCEDMATE | SH_SINGLEQUEENMATE, 0x5A},
        {"custom forced mate",
         [](TChessboard&, TBoardSolveFields& s) {
             s.m_nFFMKind = 3;
             s.m_bFFMCycleTwice = 1;
         },
         SH_FINDFORCEDMATE, 0x1E},
        // The base's lowest bit: the searches may switch the guarded-figure
        // heuristic on by themselves (the setting's default).
        {"dynamic guarded figures", [](TChessboard&, TBoardSolveFields& s) { s.m_bCanApplyDlfuDynamically = 1; },
         SH_SKIPWORSTWHITEMOVES, 0x3},
        // The forced-mate search alone: E + 2t - 18 with t = 8 (K + 8 D),
        // here 0 + 2 * 8 * (3 + 8) - 18.
        {"custom forced mate, dynamic guarded figures",
         [](TChessboard&, TBoardSolveFields& s) {
             s.m_bCanApplyDlfuDynamically = 1;
             s.m_nFFMKind = 3;
             s.m_bFFMCycleTwice = 1;
         },
         SH_FINDFORCEDMATE, 158},
    };
    for (const TCase& c : cases) {
        TRootPosition position("4k3/8/3n4/8/2b5/8/8/4K3 w - - 0 1");
        TChessboard& root = position.Root();
        root.m_pContext->Fields().m_bCanApplyDlfuDynamically = 0;
        if (c.m_pfnSetUp)
            c.m_pfnSetUp(root, root.m_pContext->Fields());
        root.m_specialHeuristics = c.m_mask;
        EXPECT_EQ(ComputeHeurParams(root), c.m_expected) << c.m_pName;
    }
}

TEST_F(THeurParamsTest, GuardedFigureList)
{
    uint8_t d6 = static_cast<uint8_t>(SquareOf("d6")), c4 = static_cast<uint8_t>(SquareOf("c4"));
    EXPECT_EQ(AddDontLetFigureUnblockSquare(Root(), d6), 0);
    EXPECT_TRUE(Root().m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(AddDontLetFigureUnblockSquare(Root(), d6), 255); // already listed
    EXPECT_EQ(AddDontLetFigureUnblockSquare(Root(), c4), 1);
    TGuardedFigureList& list = State().m_guardedFigures;
    EXPECT_EQ(list.m_nCount, 2);
    for (uint8_t s = 0; list.m_nCount < 8; ++s)
        AddDontLetFigureUnblockSquare(Root(), static_cast<uint8_t>(40 + s));
    EXPECT_EQ(AddDontLetFigureUnblockSquare(Root(), 20), 255); // a ninth
    EXPECT_EQ(list.m_nCount, 8);

    // The packing counts the guarded figures among the root's black pieces.
    State().m_bGuardedListAtRoot = 1;
    list.m_nCount = 2;
    // Bit 3 for the list at the root (two black pieces), bits 0 and 1 for c4
    // and d6, the first and second of them in square order; then doubled.
    EXPECT_EQ(ComputeHeurParams(Root()), 0x16u);

    RemoveDontLetFigureUnblockSquare(Root(), 0, nullptr);
    EXPECT_EQ(list.m_nCount, 1);
    EXPECT_EQ(list.m_currentSquares[0], c4);
    EXPECT_EQ(Root().m_dontLetFigureUnblockSquares[0], c4);
    uint8_t count = 1;
    RemoveDontLetFigureUnblockSquare(Root(), 0, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list.m_nCount, 1); // the given count was lowered instead
}

// The guarded figures are numbered among the black men of the search's root
// board, and in precalculation mode among those at the top of the node's own
// line, which an analysis may start below the root board.
TEST_F(THeurParamsTest, GuardedFiguresAreNumberedOnTheRootOfTheMode)
{
    AddDontLetFigureUnblockSquare(Root(), static_cast<uint8_t>(SquareOf("d6")));
    AddDontLetFigureUnblockSquare(Root(), static_cast<uint8_t>(SquareOf("c4")));
    State().m_bGuardedListAtRoot = 1;
    TChessboard* node = PlayLine(Root(), {"e1d1", "e8f8"});
    ASSERT_NE(node, nullptr);
    // A root board with one black rook more, on a1 below both figures.
    TRootPosition other("4k3/8/3n4/8/2b5/8/8/r3K3 w - - 0 1");
    State().m_pRootBoard = &other.Root();
    // Three black men: bit 4 for the list, c4 and d6 the second and third.
    EXPECT_EQ(ComputeHeurParams(*node), 0x2Cu);
    const TProblemFactsScope precalc({.m_bPrecalcMode = true});
    EXPECT_EQ(ComputeHeurParams(*node), 0x16u);
}

TEST_F(THeurParamsTest, GuardedFiguresFollowTheirMoves)
{
    AddDontLetFigureUnblockSquare(Root(), static_cast<uint8_t>(SquareOf("d6")));
    TChessboard* white = PlayMove(Root(), "e1d1");
    ASSERT_NE(white, nullptr);
    TChessboard* black = PlayMove(*white, "d6f5");
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->m_dontLetFigureUnblockSquares[0], SquareOf("f5"));
    // Traced back to the root square.
    EXPECT_EQ(AddDontLetFigureUnblockSquare(*black, static_cast<uint8_t>(SquareOf("c4"))), 1);
    EXPECT_EQ(State().m_guardedFigures.m_rootSquares[1], SquareOf("c4"));
}
