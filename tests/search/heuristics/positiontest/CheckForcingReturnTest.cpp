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
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// The check found on the node after the moves ("-" for none).
// With pProblem, the root stands below the problem's own start: its plies
// at the root are two fewer than the problem's length.  adjust changes the
// last node first.
std::string CheckAfter(const char* fen, int plies, std::initializer_list<const char*> moves,
                       TSearchProblem* pProblem = nullptr, const std::function<void(TChessboard&)>& adjust = {})
{
    TSearchRoot root(fen, plies);
    TChessboard* node = &root.Root();
    if (pProblem) {
        pProblem->m_wPlies = static_cast<uint16_t>(plies);
        node->m_pProblem = pProblem;
        node->m_shPliesAtRoot = static_cast<uint16_t>(plies - 2);
    }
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
    // The repetition counts up to the problem's search length, not to the
    // plies at the root of a shorter sub-search.
    TSearchProblem problem;
    EXPECT_EQ(CheckAfter("7k/5Kb1/8/6N1/8/2B5/8/8 w - - 0 1", 9, {"c3b4", "g7f8"}, &problem), "-");
    // A check that mates leaves no reply at all: each of the four mates.
    EXPECT_EQ(CheckAfter("7k/5K2/8/6N1/p7/8/8/1Q6 b - - 0 1", 10, {"a4a3"}), "b1a1 b1b8 b1h1 b1h7");
}

TEST(CheckForcingReturn, BarredRepliesAndRepetitionsAboveASubSearchRoot)
{
    // A reply the search bars (the pawn under the blocking level) is no escape.
    const char* const pawn = "7k/5Kb1/4p3/6N1/8/Q7/8/8 w - - 0 1";
    TSearchProblem problem;
    EXPECT_EQ(CheckAfter(pawn, 9, {"a3a2", "g7f8"}), "-") << "e6-e5 interposes";
    EXPECT_EQ(CheckAfter(pawn, 9, {"a3a2", "g7f8"}, nullptr,
                         [](TChessboard& node) {
                             node.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
                             node.m_heurParams = ComputeHeurParams(node);
                             SolveStateOf(node).m_nBlockPawnsPly = static_cast<uint16_t>(node.m_shPliesLeft - 1);
                         }),
              "a2a1 a2b2");
    // A sub-search's line repeats a position above its own root.
    const auto subRoot = [&problem](TChessboard& node) {
        node.m_pProblem = &problem;
        node.m_shPliesLeft = static_cast<uint16_t>(node.m_shPliesLeft - 2);
        node.m_shPliesAtRoot = static_cast<uint16_t>(node.m_shPliesAtRoot - 2);
    };
    problem.m_wPlies = 9;
    EXPECT_EQ(CheckAfter("7k/5Kb1/8/6N1/8/2B5/8/8 w - - 0 1", 9, {"c3b4", "g7f8"}, nullptr, subRoot), "-");
    EXPECT_EQ(CheckAfter("7k/5Kb1/8/6N1/8/8/3B4/8 w - - 0 1", 9, {"d2b4", "g7f8"}, nullptr, subRoot), "b4c3");
}
