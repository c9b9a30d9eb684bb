// The pre-tests of a worker's first move, made on the node after the move.

#include "search/main/FirstMovePretest.h"

#include <gtest/gtest.h>

#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

namespace {

TChessboard* Play(TSearchRoot& position, const char* move, uint32_t mask, uint8_t pass)
{
    TChessboard& root = position.Root();
    root.m_specialHeuristics = mask;
    root.m_heurParams = ComputeHeurParams(root);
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

// A white officer lost on Black's last move is marked on the child only when
// the node before the move holds one of the switches the tests serve: the
// lost-figure switch alone does not open them.  (The Black move is
// singled out; without that mark see the next test.)
TEST(FirstMovePretest, OnlyTheServedSwitchesOpenTheTests)
{
    const struct {
        uint32_t mask;
        bool bMarked;
    } cases[] = {
        {SH_DONTLOSEANYFIGURES, false},
        {SH_DONTLOSEANYFIGURES | SH_KEEPKINGONTHEEDGE, true},
        {SH_DONTLOSEANYFIGURES | SH_DONTLETPROMOTEDFIGUREMOVE, true},
    };
    for (const auto& c : cases) {
        // Black's rook takes White's on b1 with check (a singled-out move);
        // the king takes back.
        TSearchRoot position("k7/8/8/8/8/8/7P/KRr5 b - - 0 1", 12);
        TChessboard* child = test_support::PlayLine(position.Root(), {"c1b1", "a1b1"});
        ASSERT_TRUE(child);
        child->m_pParent->m_lastMove.m_flags |= MOVE_MARK_SINGLED_OUT;
        for (TChessboard* node : {child->m_pParent, child}) {
            node->m_specialHeuristics = c.mask;
            node->m_heurParams = ComputeHeurParams(*node);
            node->m_passState = 1;
        }
        EXPECT_FALSE(PretestFirstMove(*child));
        EXPECT_EQ((child->m_kingFlags & KF_LOST_OFFICER) != 0, c.bMarked) << std::hex << c.mask;
    }
}

// In precalculation mode too the tests leave the child's men as they are: the
// one-colour bishop reduction is no part of them.
TEST(FirstMovePretest, LeavesTheBlackBishopInPrecalculationMode)
{
    // White's bishop on light squares, the king steps onto one; Black's
    // bishop on a dark square two steps from its king.
    TSearchRoot position("4k3/8/3b4/8/8/8/8/3BK3 w - - 0 1", 25);
    TSearchProblem problem;
    problem.m_bPrecalcMode.store(true);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    RecomputeTrackedWhitePieceSquares(root);
    TChessboard* child = Play(position, "e1f1", SH_ONECOLORPLAYPOSSIBLE | SH_KEEPKINGONTHEEDGE, 1);
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->m_bWhitePieceSquaresValid);
    EXPECT_FALSE(PretestFirstMove(*child));
    EXPECT_EQ(child->m_squares[43], BLACK_BISHOP);
    EXPECT_EQ(child->OneColorPlayMode(), 0);
}

// Before a worker's search the lost officer is marked only after a
// singled-out Black move; an ordinary capture leaves the child unmarked.
TEST(FirstMovePretest, TheLostOfficerIsMarkedOnlyAfterASingledOutMove)
{
    for (const bool bSingledOut : {false, true}) {
        TSearchRoot position("k7/8/8/8/8/8/7P/KRr5 b - - 0 1", 12);
        TChessboard* child = test_support::PlayLine(position.Root(), {"c1b1", "a1b1"});
        ASSERT_TRUE(child);
        if (bSingledOut)
            child->m_pParent->m_lastMove.m_flags |= MOVE_MARK_SINGLED_OUT;
        else
            child->m_pParent->m_lastMove.m_flags &= static_cast<uint8_t>(~MOVE_MARK_SINGLED_OUT);
        for (TChessboard* node : {child->m_pParent, child}) {
            node->m_specialHeuristics = SH_DONTLOSEANYFIGURES | SH_KEEPKINGONTHEEDGE;
            node->m_heurParams = ComputeHeurParams(*node);
            node->m_passState = 1;
        }
        EXPECT_FALSE(PretestFirstMove(*child));
        EXPECT_EQ((child->m_kingFlags & KF_LOST_OFFICER) != 0, bSingledOut);
    }
}

// The sweeping rook weighs a rook's own move only: with a black pawn low on
// the board a quiet rook move off the king's rank waits, a pawn promoting to
// a rook does not.
TEST(FirstMovePretest, TheSweepingRookWeighsOnlyARooksOwnMove)
{
    const struct {
        const char* move;
        bool bRejected;
    } cases[] = {
        {"c1c6", true},
        {"b7b8r", false},
        {"b7b8q", false},
    };
    for (const auto& c : cases) {
        TSearchRoot position("8/1P6/8/7k/8/8/p7/K1R3n1 w - - 0 1", 11);
        TChessboard* child = Play(position, c.move, SH_SWEEPINGWHITEROOK, 1);
        ASSERT_TRUE(child) << c.move;
        EXPECT_EQ(PretestFirstMove(*child), c.bRejected) << c.move;
    }
}

// A black queen moving after a singled-out Black move, where the child
// counts a promoted black man: the promoted queen's rule rejects a White
// move that leaves her be.  The child's promoted-men count opens the rule,
// whether Black may pass there or not; the queen's trace back to a pawn is
// asked only when the problem wants it.
TEST(FirstMovePretest, ThePromotedQueenRuleFollowsThePromotedMen)
{
    struct TCase {
        bool bPromotes; // Black's queen arises from the pawn on d2, or stands on d1 from the start
        uint8_t promoted;                          // promoted black men on the child
        bool bBlackMayPass;
        uint8_t bTrace;                            // the problem asks for the pawn's trace
        const char* white;
        bool bRejected;
    };
    const TCase cases[] = {
        {true, 1, false, 0, "h4h3", true},
        {true, 1, false, 0, "h4d4", false},
        {true, 0, true, 0, "h4h3", false},
        {true, 1, false, 1, "h4h3", true},
        {false, 1, true, 0, "h4h3", true},
        {false, 1, true, 1, "h4h3", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bPromotes << " " << int(c.promoted) << c.bBlackMayPass << int(c.bTrace) << " "
                                        << c.white);
        TSearchRoot position(c.bPromotes ? "3k4/8/K7/8/7R/8/3p4/8 b - - 0 1" : "3k4/8/K7/8/7R/8/8/3q4 b - - 0 1", 12);
        TSearchProblem problem;
        problem.m_bPromotedQueenTest = c.bTrace;
        TChessboard& start = position.Root();
        start.m_pProblem = &problem;
        start.m_specialHeuristics = SH_DONTLETPROMOTEDQUEENMOVE;
        start.m_heurParams = ComputeHeurParams(start);
        TChessboard* node = c.bPromotes ? test_support::PlayLine(start, {"d2d1q", "a6a5", "d1d4"})
                                        : test_support::PlayMove(start, "d1d4");
        ASSERT_TRUE(node);
        node->m_lastMove.m_flags |= MOVE_MARK_SINGLED_OUT;
        node->m_passState = PASS_HEURISTICS;
        SolveStateOf(*node).m_bGuardedCheck = 1;
        TChessboard* child = test_support::PlayMove(*node, c.white);
        ASSERT_TRUE(child);
        child->m_moveFlags = static_cast<uint8_t>((child->m_moveFlags & ~MF_ONE_COLOR_MASK) | (c.bBlackMayPass ? 1 : 0));
        child->m_kingFlags = static_cast<uint16_t>((child->m_kingFlags & ~KF_PROMOTED_BLACK_MASK) | c.promoted);
        EXPECT_EQ(PretestFirstMove(*child), c.bRejected);
    }
}
