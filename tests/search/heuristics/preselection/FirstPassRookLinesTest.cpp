#include <gtest/gtest.h>

#include <cstring>

#include "search/heuristics/preselection/FirstPass.h"
#include "search/heuristics/preselection/FirstPassCornerPlan.h"
#include "search/heuristics/preselection/FirstPassRookLines.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "support/BoardFixtures.h"
#include "support/TestMoves.h"

using test_support::BoardFromFen;
using test_support::SquareOf;

namespace {

uint8_t Lines(const char* fen, const char* rook)
{
    TChessboard b = BoardFromFen(fen);
    const TChessboard before = b;
    const int R = SquareOf(rook);
    const uint8_t r = AnalyzeRookLines(b, R & 7, R >> 3);
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << fen;
    return r;
}

} // namespace

TEST(FirstPassRookLines, FlagsOfTheRanksAndFiles)
{
    const struct {
        const char* fen;
        const char* rook;
        uint8_t flags;
    } cases[] = {
        // A lone rook on an empty rank and file.
        {"3k4/8/8/8/3R4/8/8/K7 w - - 0 1", "d4", 0x03},
        // Doubled on the rank, the partner to the right or to the left.
        {"3k4/8/8/8/1R4R1/8/8/K7 w - - 0 1", "b4", 0x03 | 0x04},
        {"3k4/8/8/8/1R4R1/8/8/K7 w - - 0 1", "g4", 0x03 | 0x04},
        // The partner attacked by a black knight.
        {"3k4/8/8/4n3/1R4R1/8/8/K7 w - - 0 1", "b4", 0x03 | 0x04 | 0x10},
        // A black knight defended by a pawn on the rank: the rank fails.
        {"3k4/8/8/3p4/1R2n3/8/8/K7 w - - 0 1", "b4", 0x02},
        // The same knight on the file counts only with a partner on the file,
        // and a second black defender fails the file.
        {"3k4/8/8/3p4/4n3/8/4R3/K3R3 w - - 0 1", "e2", 0x01 | 0x02 | 0x08},
        {"3k4/8/8/3p4/4n3/8/4R3/K7 w - - 0 1", "e2", 0x01},
        {"3k4/8/8/3p1p2/4n3/8/4R3/K3R3 w - - 0 1", "e2", 0x01},
        // A white bishop on the rank ends it.
        {"3k4/8/8/8/1R2B3/8/8/K7 w - - 0 1", "b4", 0x02},
        // The partner with an open file up to the black king's neighbourhood.
        {"8/6k1/8/8/8/8/6R1/K5R1 w - - 0 1", "g1", 0x01 | 0x02 | 0x08 | 0x80},
        // Beside the black king's file with a free way up: near.
        {"7k/8/8/8/1R4R1/8/8/K7 w - - 0 1", "b4", 0x03 | 0x04 | 0x40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.fen, c.rook), c.flags) << c.fen << " " << c.rook;
}

TEST(FirstPassRookLines, Batteries)
{
    const auto battery = [](const char* fen, const char* a, const char* b) {
        const TChessboard board = BoardFromFen(fen);
        const int A = SquareOf(a), B = SquareOf(b);
        return IsRookLineBattery(board, A & 7, A >> 3, B & 7, B >> 3);
    };
    EXPECT_TRUE(battery("7k/8/8/8/1R1r2R1/8/8/K7 w - - 0 1", "b4", "g4"));
    EXPECT_TRUE(battery("7k/8/8/8/1R1r2R1/8/8/K7 w - - 0 1", "g4", "b4"));
    EXPECT_FALSE(battery("7k/8/8/8/1R1rq1R1/8/8/K7 w - - 0 1", "b4", "g4"));
    EXPECT_FALSE(battery("7k/8/8/8/1R1b2R1/8/8/K7 w - - 0 1", "b4", "g4"));
    EXPECT_TRUE(battery("7k/8/8/8/1R1Q2R1/8/8/K7 w - - 0 1", "b4", "g4"));
    EXPECT_FALSE(battery("7k/8/8/8/1R4R1/8/8/K7 w - - 0 1", "b4", "c5")); // no common line
}

TEST(FirstPassCornerPlan, EdgeSearches)
{
    // King a2, rook b3: up the b-file to b1 and along the first rank.
    {
        TChessboard b = BoardFromFen("7K/8/6R1/8/8/1R6/k7/8 w - - 0 1");
        uint8_t rook = 255;
        EXPECT_EQ(FindRookEdgeRank(b, rook), 0);
        EXPECT_EQ(rook, SquareOf("b3"));
        // The file search passes over the chosen rook: g6 is too far.
        EXPECT_EQ(FindRookEdgeFile(b, rook), 255);
    }
    // The same with b1 covered by a black knight.
    {
        TChessboard b = BoardFromFen("7K/8/6R1/8/8/1Rn5/k7/8 w - - 0 1");
        uint8_t rook = 255;
        EXPECT_EQ(FindRookEdgeRank(b, rook), 255);
        EXPECT_EQ(rook, 255);
    }
    // A rook already on the eighth rank beside the king's rank answers at once
    // and records nothing.
    {
        TChessboard b = BoardFromFen("1R6/k7/8/8/8/8/8/6RK w - - 0 1");
        uint8_t rook = 255;
        EXPECT_EQ(FindRookEdgeRank(b, rook), 7);
        EXPECT_EQ(rook, 255);
    }
    // Black's minor piece on the king's rank gives that rank.
    {
        TChessboard b = BoardFromFen("8/8/8/8/8/8/k3n3/6RK w - - 0 1");
        uint8_t rook = 255;
        EXPECT_EQ(FindRookEdgeRank(b, rook), 1);
    }
}

TEST(FirstPassCornerPlan, MinorPieceSupport)
{
    // A bishop on the edge file that reaches the edge rank: 2.
    EXPECT_EQ(EvaluateCornerPlan(BoardFromFen("7K/8/8/8/B7/8/8/k7 w - - 0 1"), 0, 0), 2);
    // The bishop reaches the edge file but not the edge rank.
    EXPECT_EQ(EvaluateCornerPlan(BoardFromFen("7K/8/8/8/8/4B3/3P1P2/k7 w - - 0 1"), 0, 0), 1);
    // A knight two files and three ranks away: 1; one rank nearer: 2.
    EXPECT_EQ(EvaluateCornerPlan(BoardFromFen("7K/8/8/8/2N5/8/8/k7 w - - 0 1"), 0, 0), 1);
    EXPECT_EQ(EvaluateCornerPlan(BoardFromFen("7K/8/8/8/8/2N5/8/k7 w - - 0 1"), 0, 0), 2);
    EXPECT_EQ(EvaluateCornerPlan(BoardFromFen("7K/8/8/8/8/3N4/8/k7 w - - 0 1"), 0, 0), 0);
}

TEST(FirstPassCornerPlan, PlanRuleOfTheFirstPass)
{
    // After the move the bishop on the edge file backs the corner once more
    // than before (e = 1): S 9 becomes 6, S 1 stays 1.
    TChessboard node = BoardFromFen("7K/8/8/B7/8/2P5/8/k7 w - - 0 1", 13);
    TChessboard child = node;
    TFirstPassNode values;
    values.bTwoRookCornerCase = true;
    values.nEdgeFile = 0;
    values.nEdgeRank = 0;
    values.nCornerPlan = 0;
    TFirstPassMove facts;
    facts.moverCode = WHITE_KING;
    TMoveTrial trial;
    trial.m_pChild = &child;
    const TMove move{static_cast<uint8_t>(SquareOf("h8")), static_cast<uint8_t>(SquareOf("g8")), 0, 0};
    ASSERT_EQ(EvaluateCornerPlan(child, 0, 0), 1);
    EXPECT_EQ(ApplyCornerAndRookLineRules(node, values, facts, trial, move, 9), 6);
    EXPECT_EQ(ApplyCornerAndRookLineRules(node, values, facts, trial, move, 1), 1);
    values.nCornerPlan = 2; // worse after the move: e = -1
    EXPECT_EQ(ApplyCornerAndRookLineRules(node, values, facts, trial, move, 4), 6);
}
