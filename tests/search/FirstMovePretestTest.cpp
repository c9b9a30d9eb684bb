// The pre-tests of a worker's first move, made on the node after the move.

#include "search/main/FirstMovePretest.h"

#include <gtest/gtest.h>

#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

namespace {

TChessboard* Play(TSearchRoot& position, const char* move, uint32_t mask, uint8_t pass)
{
    TChessboard& root = position.Root();
    root.m_specialHeuristics = mask;
    root.m_heurParams = root.ComputeHeurParams();
    root.m_passState = pass;
    return test_support::PlayMove(root, move);
}

} // namespace

// A bishop leaving the black king's diagonal waits for a later pass, and only
// in the pass with heuristics; the pre-test marks the child as the cut-off
// of the main search does.
TEST(FirstMovePretest, RejectsOnlyInThePassWithHeuristics)
{
    const char* const fen = "7k/8/8/8/8/2B5/8/K7 w - - 0 1";
    const uint32_t both = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
    for (uint8_t pass : {uint8_t{1}, uint8_t{2}}) {
        TSearchRoot position(fen, 11);
        SolveStateOf(position.Root()).m_bKingOnEdgePreTry = 1;
        TChessboard* child = Play(position, "c3d2", both, pass);
        ASSERT_TRUE(child);
        EXPECT_EQ(PretestFirstMove(*child), pass == 1) << "pass " << int(pass);
    }
    TSearchRoot along(fen, 11);
    SolveStateOf(along.Root()).m_bKingOnEdgePreTry = 1;
    EXPECT_FALSE(PretestFirstMove(*Play(along, "c3e5", both, 1)));
    TSearchRoot oneSwitch(fen, 11);
    SolveStateOf(oneSwitch.Root()).m_bKingOnEdgePreTry = 1;
    EXPECT_FALSE(PretestFirstMove(*Play(oneSwitch, "c3d2", SH_KEEPKINGONTHEEDGE, 1)));
}

// A safe capture of a black officer keeps the move and drops the sweeping rook.
TEST(FirstMovePretest, SafeCaptureDropsTheSweepingRook)
{
    TSearchRoot position("b6k/8/8/8/3n4/8/8/K2R4 w - - 0 1", 11);
    TChessboard* child = Play(position, "d1d4", SH_SWEEPINGWHITEROOK, 1);
    ASSERT_TRUE(child);
    EXPECT_FALSE(PretestFirstMove(*child));
    EXPECT_FALSE(child->m_specialHeuristics & SH_SWEEPINGWHITEROOK);
}
