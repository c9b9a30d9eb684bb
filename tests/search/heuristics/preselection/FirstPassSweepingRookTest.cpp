#include <gtest/gtest.h>

#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/preselection/FirstPass.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

namespace {

struct TRuleCase {
    const char* fen;
    const char* from;
    const char* to;
    int S;
    int expected;
    const char* why;
    uint8_t nKingDefences = 0;
    uint8_t nCapturesOfMovedPiece = 0;
    int8_t nSweepResult = 0;
    int D = 0;
    bool bQueenCheck = false;
};

// The rule on the position after the rook's move, with the trial's counts
// as the case gives them.
int RunRule(const TRuleCase& c)
{
    TSearchRoot position(c.fen, 15);
    TChessboard& node = position.Root();
    node.m_specialHeuristics |= SH_SWEEPINGWHITEROOK;
    const TMove move{static_cast<uint8_t>(SquareOf(c.from)), static_cast<uint8_t>(SquareOf(c.to)), 0, 0};
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    EXPECT_TRUE(child.MakeWhiteMove(made)) << c.why;
    TMoveTrial trial;
    trial.Reset();
    trial.m_Move = move;
    trial.m_pChild = &child;
    trial.m_bGivesCheck = child.m_blackKingChecker != NO_CHECK;
    trial.m_nKingDefences = c.nKingDefences;
    trial.m_nCapturesOfMovedPiece = c.nCapturesOfMovedPiece;
    trial.m_bQueenCheck = c.bQueenCheck;
    TFirstPassNode values;
    values.nSweepResult = c.nSweepResult;
    return ApplySweepingRookRule(node, values, trial, move, c.S, c.D);
}

} // namespace

TEST(FirstPassSweepingRook, RookMoveRules)
{
    const TRuleCase cases[] = {
        // Quiet checks: the king can step, bad; it cannot, good with a plan.
        {"7k/8/8/8/8/8/8/R5K1 w - - 0 1", "a1", "a8", 5, 10, "check, king replies", 2},
        {"7k/8/8/8/8/8/8/R5K1 w - - 0 1", "a1", "a8", 12, 2, "check, plan", 0, 0, 1},
        {"7k/8/8/8/8/8/8/R5K1 w - - 0 1", "a1", "a8", 3, 12, "check, no plan"},
        // Officers: taken on the first rank with nothing back, cheap; a minor
        // piece taken where Black retakes, dear; a rook taken, no change.
        {"7k/8/8/8/8/8/8/R3n1K1 w - - 0 1", "a1", "e1", 23, 1, "knight on the first rank"},
        {"7k/8/8/8/8/8/8/R3n1K1 w - - 0 1", "a1", "e1", 23, 23, "a recapture counted", 0, 1},
        {"7k/8/8/8/3p4/R3n3/8/6K1 w - - 0 1", "a3", "e3", 2, 24, "knight, pawn retakes"},
        {"7k/8/8/8/3p4/R3r3/8/6K1 w - - 0 1", "a3", "e3", 2, 2, "rook, pawn retakes"},
        // A pawn Black cannot take back: high with a pawn above it S/6, low S/10.
        {"7k/p7/8/p7/8/8/8/R5K1 w - - 0 1", "a1", "a5", 12, 2, "fifth rank, pawn above"},
        {"7k/8/8/8/8/p7/8/R5K1 w - - 0 1", "a1", "a3", 30, 3, "third rank"},
        {"7k/8/8/8/1p6/p7/8/R5K1 w - - 0 1", "a1", "a3", 30, 30, "the b4 pawn retakes"},
        // A black pawn about to promote and no mate threat: no gain.
        {"7k/8/8/p7/8/8/1p6/R5K1 w - - 0 1", "a1", "a5", 12, 12, "pawn on the second rank"},
        {"7k/8/8/p7/8/1p6/8/R5K1 w - - 0 1", "a1", "a5", 12, 1, "pawn on the third rank: not yet"},
        // On the king's file behind a guarded officer: tied to it.
        {"7k/8/6p1/7b/8/8/R7/6K1 w - - 0 1", "a2", "h2", 3, 12, "guarded bishop on the file", 0, 0, 1},
        {"7k/8/8/7b/8/8/R7/6K1 w - - 0 1", "a2", "h2", 3, 3, "bishop not guarded", 0, 0, 1},
        {"7k/8/6p1/7b/8/8/R7/6K1 w - - 0 1", "a2", "h2", 3, 3, "no plan", 0, 0, 0},
        // Off the king's lines two squares away: +1, +4 more with a small balance.
        {"7k/8/7p/8/8/7R/8/K7 w - - 0 1", "h3", "f3", 4, 9, "off the lines, balance 0"},
        {"7k/8/7p/8/8/7R/8/K7 w - - 0 1", "h3", "f3", 4, 5, "off the lines, balance 2", 0, 0, 0, 2},
        // Below the king's rank with a free rank to its file: back down +1.
        {"7k/8/8/8/8/8/R7/7K w - - 0 1", "a2", "a1", 6, 7, "a step back"},
    };
    for (const TRuleCase& c : cases)
        EXPECT_EQ(RunRule(c), c.expected) << c.why;
}

// Onto the first rank with the rook's way in to the bishop beside the king
// open: half, unless the trial flags the move's queen-check threat.
TEST(FirstPassSweepingRook, FirstRankEntryWaitsOnTheQueenCheckFlag)
{
    TRuleCase c{"7k/6b1/8/8/8/8/8/R6K w - - 0 1", "a1", "d1", 8, 4, "first rank, way in open"};
    EXPECT_EQ(RunRule(c), 4);
    c.bQueenCheck = true;
    EXPECT_EQ(RunRule(c), 8);
}
