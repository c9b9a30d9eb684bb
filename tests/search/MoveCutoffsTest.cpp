// The cut-offs of White's moves by the heuristics of the pass with heuristics.

#include "search/heuristics/common/MoveCutoffs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

namespace {

struct TCutCase {
    std::unique_ptr<TSearchRoot> position;
    TChessboard* child = nullptr;
    TMove move{};

    TCutCase(const std::string& fen, const char* text, uint32_t mask, uint8_t pass)
    {
        position = std::make_unique<TSearchRoot>(fen, 11);
        TChessboard& node = position->Root();
        node.m_specialHeuristics = mask;
        node.m_heurParams = node.ComputeHeurParams();
        node.m_passState = pass;
        move = test_support::MoveOf(text);
        child = test_support::PlayMove(node, text);
    }
    int32_t Cut() { return FindHeuristicCut(position->Root(), *child, move); }
};

} // namespace

// Bc3 stands on the long diagonal of the black king on h8.
TEST(MoveCutoffs, BishopLeavingTheKingsDiagonal)
{
    const char* const fen = "7k/8/8/8/8/2B5/8/K7 w - - 0 1";
    const uint32_t mask = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
    for (uint8_t pass : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        TCutCase off(fen, "c3d2", mask, pass);
        ASSERT_TRUE(off.child);
        SolveStateOf(*off.child).m_bKingOnEdgePreTry = 1;
        EXPECT_EQ(off.Cut(), pass == 1 ? int32_t{SH_DONTLEAVEMAINDIAGONAL} : 0) << "pass " << int(pass);
        TCutCase along(fen, "c3e5", mask, pass);
        ASSERT_TRUE(along.child);
        SolveStateOf(*along.child).m_bKingOnEdgePreTry = 1;
        EXPECT_EQ(along.Cut(), 0);
    }
    // Without the pre-try byte the bishop may leave.
    TCutCase plain(fen, "c3d2", mask, 1);
    SolveStateOf(*plain.child).m_bKingOnEdgePreTry = 0;
    EXPECT_EQ(plain.Cut(), 0);
}

// Taking a black officer that Black cannot win back drops the sweeping rook
// from the child (Black keeps the a8 bishop); the move itself is searched.
TEST(MoveCutoffs, SafeCaptureDropsTheSweepingRook)
{
    TCutCase safe("b6k/8/8/8/3n4/8/8/K2R4 w - - 0 1", "d1d4", SH_SWEEPINGWHITEROOK, 1);
    ASSERT_TRUE(safe.child);
    EXPECT_EQ(safe.Cut(), 0);
    EXPECT_FALSE(safe.child->m_specialHeuristics & SH_SWEEPINGWHITEROOK);
    TCutCase defended("b6k/8/8/4p3/3n4/8/8/K2R4 w - - 0 1", "d1d4", SH_SWEEPINGWHITEROOK, 1);
    ASSERT_TRUE(defended.child);
    EXPECT_EQ(defended.Cut(), 0);
    EXPECT_TRUE(defended.child->m_specialHeuristics & SH_SWEEPINGWHITEROOK) << "c6 pawn... cannot take d4";
}
