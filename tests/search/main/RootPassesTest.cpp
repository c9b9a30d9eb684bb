// The root solve's passes over the first moves under relaxed heuristics.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

// A mate in five whose relaxation turns on the relaxed guarded-figure list
// after the list has left the mask: that step leaves the next pass a repeat
// of the last, which the solve does not search again.  The solve runs on a
// thread of its own, as the program's do: a thread that solved before keeps
// its memos, and a pass they answer reads fewer heuristics, so the count of
// passes would depend on what the process solved earlier.
TEST(RootPasses, StepThatChangesNothingSearchedGetsNoPassOfItsOwn)
{
    const std::string fen = "5K1k/7b/3P2p1/8/7R/5n2/8/8 w - - 0 1";
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_byMode = MODE_ALL_SOLUTIONS;
    problem.m_wPlies = 9;
    TSearchRoot position(fen, 9);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    TMoveVector keys(true);
    TSearchResult result = SR_NO_MATE;
    std::thread solver([&] { result = SolvePosition<false>(root, 9, &keys, {}); });
    solver.join();
    ASSERT_EQ(result, SR_MATE);
    std::vector<std::string> texts;
    for (const TMove& key : keys)
        texts.push_back(MoveToCoordinates(key));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string> {"d6d7"}));
    // Every pass with or without heuristics counts each first move once: the
    // passes the dry run expects, less the one left out.
    ASSERT_GT(problem.m_byFirstMoves, 0);
    EXPECT_EQ(problem.m_nFirstMovesTried.load(), (problem.m_nExpectedPasses.load() - 1) * problem.m_byFirstMoves);
}

} // namespace
