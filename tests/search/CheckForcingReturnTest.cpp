// A check that forces Black to take its last move back, on short lines from
// the root.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "board/node/SpecialHeuristics.h"
#include "board/texts/MoveText.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// The check found on the node after the moves ("-" for none), in a problem
// of `plies` plies; adjust changes the last node first.
std::string CheckAfter(const char* fen, int plies, std::initializer_list<const char*> moves,
                       const std::function<void(TChessboard&)>& adjust = {})
{
    TSearchProblem problem;
    problem.m_wPlies = static_cast<uint16_t>(plies);
    TSearchRoot root(fen, plies);
    TChessboard* node = &root.Root();
    node->m_pProblem = &problem;
    for (const char* move : moves) {
        node = PlayMove(*node, move);
        if (!node)
            return std::string(move) + " refused";
    }
    if (adjust)
        adjust(*node);
    TMove check{};
    const uint8_t found = Unchanged(*node, [&] { return FindCheckForcingReturn(*node, &check); });
    // The list form holds every such check, the one found first at its head.
    TMove all[MOVE_LIST_SIZE];
    const uint8_t n = Unchanged(*node, [&] { return GenerateChecksForcingReturn(*node, all); });
    std::string text = found ? MoveToCoordinates(check) : "-";
    EXPECT_EQ(n != 0, found != 0) << fen;
    for (uint8_t i = 1; i < n; ++i)
        text += " " + MoveToCoordinates(all[i]);
    if (n) {
        EXPECT_EQ(MoveToCoordinates(all[0]), MoveToCoordinates(check)) << fen;
    }
    return text;
}

} // namespace

TEST(CheckForcingReturn, TheReturnMoveAndItsRepetition)
{
    // Qa1+ and Qb2+ leave Black only Bf8-g7 back; Qh2+ allows Bh6.
    EXPECT_EQ(CheckAfter("7k/5Kb1/8/6N1/8/Q7/8/8 w - - 0 1", 9, {"a3a2", "g7f8"}), "a2a1 a2b2");
    // Bc3+ forces Bf8-g7 back: new with the bishop from d2, a repetition of
    // the top of the line with the bishop from c3.
    EXPECT_EQ(CheckAfter("7k/5Kb1/8/6N1/8/8/3B4/8 w - - 0 1", 9, {"d2b4", "g7f8"}), "b4c3");
    EXPECT_EQ(CheckAfter("7k/5Kb1/8/6N1/8/2B5/8/8 w - - 0 1", 9, {"c3b4", "g7f8"}), "-");
    // A check that mates leaves no reply at all: each of the four mates.
    EXPECT_EQ(CheckAfter("7k/5K2/8/6N1/p7/8/8/1Q6 b - - 0 1", 10, {"a4a3"}), "b1a1 b1b8 b1h1 b1h7");
}

// A reply the search bars is no escape; the barred reply is a pawn move
// here.  In a sub-search whose line runs above its root, the take-back that
// repeats the top of the problem's line still repeats.
TEST(CheckForcingReturn, BarredRepliesAndRepetitionsAboveASubSearchRoot)
{
    const char* const pawn = "7k/5Kb1/4p3/6N1/8/Q7/8/8 w - - 0 1";
    EXPECT_EQ(CheckAfter(pawn, 9, {"a3a2", "g7f8"}), "-") << "e6-e5 interposes";
    EXPECT_EQ(CheckAfter(pawn, 9, {"a3a2", "g7f8"},
                         [](TChessboard& node) {
                             node.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
                             node.m_heurParams = node.ComputeHeurParams();
                             SolveStateOf(node).m_nBlockPawnsPly = static_cast<uint16_t>(node.m_shPliesLeft - 1);
                         }),
              "a2a1 a2b2");

    const auto subRoot = [](TChessboard& node) {
        node.m_shPliesLeft = static_cast<uint16_t>(node.m_shPliesLeft - 2);
        node.m_shPliesAtRoot = static_cast<uint16_t>(node.m_shPliesAtRoot - 2);
    };
    EXPECT_EQ(CheckAfter("7k/5Kb1/8/6N1/8/2B5/8/8 w - - 0 1", 9, {"c3b4", "g7f8"}, subRoot), "-");
    EXPECT_EQ(CheckAfter("7k/5Kb1/8/6N1/8/8/3B4/8 w - - 0 1", 9, {"d2b4", "g7f8"}, subRoot), "b4c3");
}
