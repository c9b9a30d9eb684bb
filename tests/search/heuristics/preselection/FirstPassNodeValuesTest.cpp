// Values the first pass computes once for its node.

#include <gtest/gtest.h>

#include "board/movegen/SideMoves.h"
#include "search/heuristics/preselection/FirstPass.h"
#include "search/runtime/SearchRoot.h"

// The king-area plan holds where a black man can reach the black king's
// zone, and also where fewer than three white men guard the king's squares.
TEST(FirstPassNodeValues, TheKingAreaPlan)
{
    const struct {
        const char* fen;
        bool bPlan;
        const char* why;
    } cases[] = {
        {"8/2R5/4k3/4P3/4P3/4PN2/8/5K2 w - - 0 1", true, "a lone king that two white men guard"},
        {"3k4/8/1N1K4/8/8/8/8/2R1R3 w - - 0 1", false, "three white men around a lone king"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 13);
        const TFirstPassNode values;
        EXPECT_EQ(ComputeKingAreaPlan(position.Root(), values), c.bPlan) << c.why;
    }
}

// White in check can capture only onto a man: the en passant capture, which
// lands on an empty square, does not count.
TEST(FirstPassNodeValues, ACaptureOutOfCheckLandsOnAMan)
{
    const struct {
        const char* fen;
        bool bCapture;
    } cases[] = {
        {"qn6/r2p4/2kP1R2/ppP5/K3P3/BPP5/8/8 w - b6 0 1", false}, // c5xb6 en passant only
        {"4k3/8/8/8/8/8/3q4/R3K3 w - - 0 1", true},               // Kxd2
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 13);
        TChessboard& node = position.Root();
        ASSERT_NE(node.m_whiteKingChecker, NO_CHECK) << c.fen;
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = node.GenerateWhiteMovesOutOfCheck(moves);
        EXPECT_EQ(ComputeCaptureOutOfCheck(node, moves, n), c.bCapture) << c.fen;
    }
}
